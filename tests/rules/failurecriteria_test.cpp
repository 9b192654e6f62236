// Tests of failure criteria defined by rule files: their registration, the
// reserve factors a first-ply failure finds with them, the mode text a rule
// reports, what a rule reads of the evaluation, the extension-value names and
// the loading of extffmod.clp.
#include "failure/extcriterion_fixture.h"
#include "rules/script_support.h"

#include "rules/rules.h"

#include <array>
#include <string>

namespace {

// Rule criteria of one stress component over its limit; "shear" names its
// own mode.
const char* const CriteriaRules = R"(
(defglobal ?*probe* = (create$))
(deffunction failure-criterion (?code)
   (switch ?code
      (case fibre then (set-ffunc-value (/ (abs (get-stress 1)) (get-stress-limit T 1))))
      (case transverse then (set-ffunc-value (/ (abs (get-stress 2)) (get-stress-limit "t" 2))))
      (case shear then
         (set-ffunc-valffm (/ (abs (get-stress 12)) (get-stress-limit S 12)) "shear by rule"))
      (case probe then
         (bind ?*probe* (create$ (get-ply-id) (get-mech-behavior) (get-stress 1) (get-stress 12)
                                 (get-strain-limit T 1) (get-stress-limit c 2)))
         (set-ffunc-value (/ (abs (get-stress 1)) 1500e6)))))
(def-failure-function "fibre" "Rule fibre" 33)
(def-failure-function "transverse" "Rule transverse" 32)
(def-failure-function "shear" "Rule shear" 2081)
(def-failure-function "probe" "Rule probe" 32)
)";

// Runs rule-defined criteria through the first-ply failure of the base fixture's laminate. The
// engine is cleared before and after every test, because functions and globals defined by one
// batch stay in the shared environment for the next. Batches are never followed by a reset here,
// which is what lets a test evaluate a criterion first and read the globals it filled afterwards.
class RuleCriterionTest : public ExtCriterionTest {
protected:
    void SetUp() override
    {
        ExtCriterionTest::SetUp();
        ClearClipsEnvironment();
        CapturedLines().clear();
    }

    void TearDown() override
    {
        ClearClipsEnvironment();
        ExtCriterionTest::TearDown();
    }

    void Run(const std::string& text)
    {
        std::string reason;
        // A failed ASSERT leaves this function only, not the test that called it, so the test goes
        // on with whatever the batch did define.
        ASSERT_EQ(RunClipsBatchFile(scratch_.Write("criteria.kvb", text).c_str(), reason), 1) << reason;
    }

    // The printed value of a rule expression.
    std::string Print(const std::string& expression)
    {
        CapturedLines().clear();
        Run("(printout t " + expression + " crlf)\n");
        return CapturedLines().empty() ? std::string("<none>") : CapturedLines().back();
    }

    ScratchFolder scratch_;
};

TEST_F(RuleCriterionTest, CriteriaRegisterAfterTheBuiltInOnesAndGiveTheirReserveFactors)
{
    Run(CriteriaRules);
    const FailureCriterion* registry = GetFailureCriteria();
    ASSERT_EQ(FailureCriterionCount(), BUILTIN_FAILURE_CRITERIA + 4);

    struct Case {
        const char* code;
        const char* name;
        uint32_t flags;
        int component;
        double limit;
        const char* mode; // the mode of the critical layers when the rule names it
    };
    // The rules give the flags in decimal and the table in hexadecimal: 33 is 0x21, 32 is 0x20 and
    // 2081 is 0x821. The order must be that of the definitions in CriteriaRules, as the loop
    // derives the registry index from it. The fourth criterion, "probe", has a test of its own.
    const Case cases[] = {
        {"fibre", "Rule fibre", 0x21, 0, Xt, nullptr},
        {"transverse", "Rule transverse", 0x20, 1, Yt, nullptr},
        {"shear", "Rule shear", 0x821, 2, S12, "shear by rule"},
    };
    for (int n = 0; n < 3; ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.code);
        const int index = BUILTIN_FAILURE_CRITERIA + n;
        EXPECT_STREQ(registry[index].code, c.code);
        EXPECT_STREQ(registry[index].name, c.name);
        EXPECT_EQ(registry[index].flags, c.flags);
        EXPECT_EQ(registry[index].extKind, 1);
        ExpectRelative(RunWithCriterion(index), ComponentRF(c.component, c.limit), 2e-5, 0.0, "reserve factor");
        // The first two rules report through set-ffunc-value, which passes no mode text, so there
        // is nothing to compare for them.
        if (c.mode != nullptr) {
            EXPECT_EQ(LayerMode(0), c.mode);
        }
    }
}

TEST_F(RuleCriterionTest, WithoutFailureCriterionTheEngineReportsAndNoFactorIsFound)
{
    // Registers a criterion although no failure-criterion function exists; the missing function
    // shows up when the criterion is evaluated, not here.
    Run("(def-failure-function \"lost\" \"No rule\" 33)\n");
    // Leaves the list empty before the evaluation, so that the lines checked below can come from
    // it alone.
    CapturedLines().clear();
    // DBL_MAX stands for "no reserve factor found", because the rule never reports a value.
    EXPECT_EQ(RunWithCriterion(BUILTIN_FAILURE_CRITERIA), DBL_MAX);
    EXPECT_FALSE(CapturedLines().empty()) << "the engine's error reaches the sink";
}

TEST_F(RuleCriterionTest, ADuplicateCodeIsIgnored)
{
    Run(CriteriaRules);
    // The first code clashes with a criterion from the rules. The second is not among those rules
    // and still does not raise the count, as it clashes with a built-in one. The first definition
    // wins with its name and flags: 0x21 stays, not 4.
    Run("(def-failure-function \"fibre\" \"Another fibre\" 4)\n"
        "(def-failure-function \"kvstw\" \"Tsai-Wu twice\" 33)\n");
    EXPECT_EQ(FailureCriterionCount(), BUILTIN_FAILURE_CRITERIA + 4);
    EXPECT_STREQ(GetFailureCriteria()[BUILTIN_FAILURE_CRITERIA].name, "Rule fibre");
    EXPECT_EQ(GetFailureCriteria()[BUILTIN_FAILURE_CRITERIA].flags, 0x21u);
}

TEST_F(RuleCriterionTest, ARuleReadsThePlyStressesAndLimitsOfTheEvaluation)
{
    Run(CriteriaRules);
    // Offset 3 selects "probe", the fourth definition. Its rule overwrites the global at every
    // call, so the values of the last call remain.
    RunWithCriterion(BUILTIN_FAILURE_CRITERIA + 3);
    // The last call judged the last layer (0 degrees): its ply, and its
    // stresses at some trial factor in the hand ratio.
    const auto stresses = LayerStresses(HandLayers(hand.angles, CarbonEpoxy), {Nx, 0.0, Nxy});
    EXPECT_EQ(Print("(nth$ 1 ?*probe*)"), GetItemStringVar(VRP_Name, ply));
    EXPECT_EQ(Print("(nth$ 2 ?*probe*)"), "4");
    CapturedLines().clear();
    // The ratio is formed in the engine because both stresses carry the same unknown trial factor,
    // which cancels out. The parts alone could not be compared with the hand values.
    Run("(printout t (/ (nth$ 3 ?*probe*) (nth$ 4 ?*probe*)) crlf)\n");
    ASSERT_EQ(CapturedLines().size(), 1u);
    ExpectRelative(std::stod(CapturedLines()[0]), stresses[3][0] / stresses[3][2], 1e-9, 0.0, "s1 / t12");
    // The strain limit is not stored as such here: the expected value is the strength Xt divided
    // by the modulus E1.
    EXPECT_DOUBLE_EQ(std::stod(Print("(nth$ 5 ?*probe*)")), Xt / CarbonEpoxy.E1);
    // The rule asks for this limit with a lower-case "c", so this also shows that the case of the
    // letter does not matter.
    EXPECT_DOUBLE_EQ(std::stod(Print("(nth$ 6 ?*probe*)")), Yc);
}

TEST_F(RuleCriterionTest, ExtendedDataGivesEveryLayerAndTheLaminateAtTheTrialLoad)
{
    // The rule stores ten values, which the cases below address by their position, so both lists
    // must be changed together. An index of -1 selects the layer or point being judged, while 0
    // and up count layers from the first. Stresses and strains are stored as quotients so that the
    // trial factor cancels. The extension names are declared after the criterion but before the
    // run that reads them.
    Run(R"(
(defglobal ?*probe* = (create$))
(deffunction failure-criterion (?code)
   (bind ?*probe* (create$ (/ (get-layer-stress -1 12 -1) (get-stress 12))
                           (/ (get-layer-stress 1 1 -1) (get-stress 1))
                           (/ (get-stress-xy "xx") (get-lam-stress-strain "eps_x"))
                           (/ (get-layer-strain -1 1 -1) (get-strain 1))
                           (get-layer-property-d 1 "VRY_Ltheta") (get-layer-property-i -1 "VRY_FFunc")
                           (if (>= (get-layer-property-d 0 "nonsense") 1.0e308) then 1 else 0) (get-lam-property-i "VRL_n")
                           (get-layer-stress-xy -1 "zz" -1) (get-layer-stress -1 7 -1)))
   (set-ffunc-value (/ (abs (get-stress 1)) 1500e6)))
(def-failure-function "probe" "Rule probe" 8225)
(add-layer-ffext "VRY_Ltheta" "double")
(add-layer-ffext "nonsense" "double")
(add-layer-ffext "VRY_FFunc" "int")
(add-lam-ffext "VRL_n" "int")
)");
    RunWithCriterion(BUILTIN_FAILURE_CRITERIA);
    const auto layers = HandLayers(hand.angles, CarbonEpoxy);
    const auto stresses = LayerStresses(layers, {Nx, 0.0, Nxy});
    const std::array<double, 9> a = InPlaneCompliance(layers);
    const std::array<double, 9> Q = QbarAt(CarbonEpoxy, 0.0);
    // Laminate strains from the row-major 3 by 3 compliance. Ny is zero, so the middle column
    // (a[1], a[4], a[7]) drops out.
    const double ex = a[0] * Nx + a[2] * Nxy, ey = a[3] * Nx + a[5] * Nxy, gxy = a[6] * Nx + a[8] * Nxy;

    // The last call judged the last layer (0 degrees) at some trial factor;
    // ratios of values at that factor are fixed by hand.
    struct Case {
        int element;
        double expected;
        const char* what;
    };
    // The position counts from 1, as nth$ does. For element 2 the rule's layer 1 is stresses[1],
    // the second layer. For element 3 the stress is the first row of Q times the strains. Element
    // 7 is turned into 1 or 0 in the rule, so that DBL_MAX itself need not be printed and read
    // back.
    const Case cases[] = {
        {1, 1.0, "combined t12 of the current layer and point is the trial t12"},
        {2, stresses[1][0] / stresses[3][0], "s1 of the 90 degree layer over the current one's"},
        {3, (Q[0] * ex + Q[1] * ey + Q[2] * gxy) / ex, "sigma_x over eps_x of the laminate"},
        {4, 1.0, "combined e1 of the current layer and point is the trial e1"},
        {5, 90.0, "declared layer double"},
        {6, BUILTIN_FAILURE_CRITERIA, "declared layer int"},
        {7, 1.0, "a name that is no variable is not declared: DBL_MAX"},
        {8, 4.0, "declared laminate int"},
        {9, 0.0, "an axis name outside the list"},
        {10, 0.0, "a component outside the list"},
    };
    for (const Case& c : cases)
        ExpectRelative(std::stod(Print("(nth$ " + std::to_string(c.element) + " ?*probe*)")), c.expected, 1e-9,
                       0.0, c.what);
}

// The degraded-laminate pass prepares the extended data as the first-ply pass
// does: the table readers see the pass's own stresses, never zeros.
TEST_F(RuleCriterionTest, TheDegradedPassGivesTheRulesItsExtendedData)
{
    // Counts the calls, and those where the table stress of the current layer differs from the
    // trial stress by more than 1e-9 of it. A table left at zero would differ by the full stress
    // and be counted for any nonzero stress.
    Run(R"(
(defglobal ?*calls* = 0)
(defglobal ?*mismatches* = 0)
(deffunction failure-criterion (?code)
   (bind ?*calls* (+ ?*calls* 1))
   (if (> (abs (- (get-layer-stress -1 1 -1) (get-stress 1))) (* 1e-9 (abs (get-stress 1))))
       then (bind ?*mismatches* (+ ?*mismatches* 1)))
   (set-ffunc-value (/ (abs (get-stress 1)) 1500e6)))
(def-failure-function "probe" "Rule probe" 8225)
)");
    RunWithCriterion(BUILTIN_FAILURE_CRITERIA);
    const int firstPlyCalls = std::stoi(Print("?*calls*"));
    // Only the call counter goes back to zero. The mismatches keep adding up, so the final check
    // covers both runs.
    Run("(bind ?*calls* 0)\n");
    SetItemIntVar(VRG_DLF, 1, options);
    RunWithCriterion(BUILTIN_FAILURE_CRITERIA);
    // With the flag set, the run includes the first-ply pass again, so more calls than before
    // prove that a further pass evaluated the rule.
    EXPECT_GT(std::stoi(Print("?*calls*")), firstPlyCalls) << "the degraded pass asked the rule too";
    EXPECT_EQ(Print("?*mismatches*"), "0");
}

TEST_F(RuleCriterionTest, FailureModesAreDeclaredOnceEachIntoAFixedTable)
{
    // The table has two slots. The repeated FT takes none, MC gets the second, and IS finds no
    // room.
    Run("(create-failure-mode-array 2)\n"
        "(def-failure-mode \"FT\" \"fibre tension\")\n"
        "(def-failure-mode \"FT\" \"fibre tension again\")\n"
        "(def-failure-mode \"MC\" \"matrix compression\")\n"
        "(def-failure-mode \"IS\" \"interlaminar shear\")\n");
    ASSERT_EQ(FailureModeCount(), 2);
    EXPECT_STREQ(FailureModeName(0), "FT");
    EXPECT_STREQ(FailureModeText(0), "fibre tension") << "the first text stays";
    EXPECT_STREQ(FailureModeName(1), "MC");
    EXPECT_EQ(AddFailureMode("IS", "interlaminar shear"), -1) << "the table is full";
    // A known name gives its index even when the table is full, so the search for duplicates has
    // to come before the check for room.
    EXPECT_EQ(AddFailureMode("MC", "other"), 1);

    // A size of 0 is refused and leaves the existing table with its two entries.
    Run("(create-failure-mode-array 0)\n");
    EXPECT_EQ(FailureModeCount(), 2) << "no table of no entries";
    // A valid size replaces the old table; its entries are gone, so index 0 has no name any more.
    EXPECT_EQ(AllocFailureModeArray(3), 1);
    EXPECT_EQ(FailureModeName(0), nullptr);
}

TEST_F(RuleCriterionTest, OutsideAnEvaluationTheReadersGiveZeroAndReportsAreDropped)
{
    EXPECT_EQ(Print("(get-stress 1)"), "0.0");
    EXPECT_EQ(Print("(get-stress-limit T 1)"), "0.0");
    EXPECT_EQ(Print("(get-ply-id)"), "(NULL)");
    // Both reports are made with no evaluation running. They must neither stop the batch nor leave
    // a trace in the registry.
    Run("(set-ffunc-value 2.5)\n(set-ffunc-valffm 2.5 \"mode\")\n");
    EXPECT_EQ(FailureCriterionCount(), BUILTIN_FAILURE_CRITERIA);
}

TEST_F(RuleCriterionTest, ExtensionNamesLandInTheOptionTables)
{
    // The layer function prints 1 even for the unknown kind "text", so its result does not show
    // whether a name was stored. The table counts below do.
    Run("(printout t (add-layer-ffext \"thickness\" \"double\") crlf)\n"
        "(printout t (add-layer-ffext \"grade\" \"int\") crlf)\n"
        "(printout t (add-layer-ffext \"lot\" \"text\") crlf)\n");
    EXPECT_EQ(CapturedLines(), (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(GetItemTblCount(VRG_Ext_LayFPF_D, options), 1);
    EXPECT_STREQ(GetItemStrTblVar(VRG_Ext_LayFPF_D, options, 0), "thickness");
    EXPECT_STREQ(GetItemStrTblVar(VRG_Ext_LayFPF_I, options, 0), "grade");
    EXPECT_EQ(GetItemTblCount(VRG_Ext_LayFPF_S, options), 0) << "\"text\" is no kind";

    // The laminate function prints the position of the new name: "mass" is 0 and "area" is 1. An
    // unknown kind prints 0 as well, so the count of 2 is what shows that "float" added nothing.
    EXPECT_EQ(Print("(add-lam-ffext \"mass\" \"double\")"), "0");
    EXPECT_EQ(Print("(add-lam-ffext \"area\" \"double\")"), "1");
    EXPECT_EQ(Print("(add-lam-ffext \"area\" \"float\")"), "0");
    EXPECT_EQ(GetItemTblCount(VRG_Ext_LamFPF_D, options), 2);
    EXPECT_STREQ(GetItemStrTblVar(VRG_Ext_LamFPF_D, options, 1), "area");
}

TEST_F(RuleCriterionTest, ExtffmodDefinesItsCriteriaThroughItsInitFunctions)
{
    ScratchFolder folder;
    // Cuts CriteriaRules before its first registration, keeping the global and the criterion
    // function. A criterion can then come from init-ffmode-ext alone, which makes the count of one
    // below meaningful.
    folder.Write("extffmod.clp", std::string(CriteriaRules).substr(0, std::string(CriteriaRules).find("(def-failure")) +
                                     "(deffunction init-ffmode-ext () (def-failure-function \"fibre\" \"Ext fibre\" 33))\n"
                                     "(deffunction init-extended-data-ffunc () (add-layer-ffext \"grade\" \"int\"))\n");
    TestFolders() = {folder.path()};
    // The result is 0 because the second file is absent, yet extffmod.clp has been loaded and its
    // two functions called, as the checks below show.
    EXPECT_EQ(InitExtendedFailureModes(), 0) << "no extmmmod.clp";
    // Cleared before the first ASSERT, which could leave the test early and keep the folder in the
    // search path of later tests.
    TestFolders().clear();
    ASSERT_EQ(FailureCriterionCount(), BUILTIN_FAILURE_CRITERIA + 1);
    EXPECT_STREQ(GetFailureCriteria()[BUILTIN_FAILURE_CRITERIA].name, "Ext fibre");
    EXPECT_STREQ(GetItemStrTblVar(VRG_Ext_LayFPF_I, options, 0), "grade");
    ExpectRelative(RunWithCriterion(BUILTIN_FAILURE_CRITERIA), ComponentRF(0, Xt), 2e-5, 0.0, "reserve factor");
}

} // namespace
