// Tests of failure criteria written in Python: the scripts headed as failure
// functions run when the registry asks for them, their criteria register after
// the built-in ones, and a first-ply failure with them gives the reserve
// factor their failure index implies.
//
// These tests point the Python folders at a folder of their own; the file
// sorts after the other tests of this program, whose folders the interpreter
// set-up chooses.
#include "failure/extcriterion_fixture.h"
#include "rules/script_support.h"

#include "python/python.h"

#include <algorithm>
#include <string>

namespace {

// The heading on the script's first line is what gets the file run; other.py below has none. The
// last definition repeats the code py_fibre under another name and other flags, so five calls
// leave four criteria. py_silent and py_raise both end without setting a value, one quietly and
// one by an exception.
const char* const CriteriaScript = R"(# Korvan failure function
import korvan

def py_fibre():
    korvan.SetFFuncValue(abs(korvan.GetStressComponent(1)) / korvan.GetStressLimit("T", 1))

def py_shear():
    korvan.SetFFuncValueFFM(abs(korvan.GetStressComponent(12)) / korvan.GetStressLimit("S", 12), "shear by script")

def py_silent():
    pass

def py_raise():
    raise ValueError("criterion failed on purpose")

korvan.DefineFailureFunction("py_fibre", "Script fibre", 0x21)
korvan.DefineFailureFunction("py_shear", "Script shear", 0x821)
korvan.DefineFailureFunction("py_silent", "Script silent", 0x20)
korvan.DefineFailureFunction("py_raise", "Script raise", 0x20)
korvan.DefineFailureFunction("py_fibre", "Script fibre again", 0x4)
)";

class ScriptCriterionTest : public ExtCriterionTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and taken down last, so the Python folders are
        // redirected only while it is ready. Captured lines outlast a single test and are cleared
        // here; otherwise the output of an earlier test would break the exact comparisons below.
        ExtCriterionTest::SetUp();
        CapturedLines().clear();
        TestFolders() = {folder_.path()};
        SetPythonPathSource(TestFolderEntry);
    }

    void TearDown() override
    {
        // The folder source is detached before the list is emptied. The scratch folder itself is a
        // member, so it still exists while this runs.
        SetPythonPathSource(nullptr);
        TestFolders().clear();
        ExtCriterionTest::TearDown();
    }

    ScratchFolder folder_;
};

TEST_F(ScriptCriterionTest, HeadedScriptsDefineCriteriaThatGiveTheirReserveFactors)
{
    folder_.Write("criteria.py", CriteriaScript);
    folder_.Write("other.py", "import korvan\nkorvan.DefineFailureFunction('py_other', 'Not headed', 0x20)\n");
    RunPythonFailureScripts();
    const FailureCriterion* registry = GetFailureCriteria();
    // Five headed definitions less one duplicate make 4. A fifth entry would mean that the
    // repeated code or the unheaded file had been accepted.
    ASSERT_EQ(FailureCriterionCount(), BUILTIN_FAILURE_CRITERIA + 4) << "duplicate and unheaded scripts add none";

    struct Case {
        const char* code;
        const char* name;
        uint32_t flags;
        double rf;        // by hand
        const char* mode; // the mode of the critical layers when the script names it
    };
    // The rows stand in the order of the definitions in the script, because the loop finds
    // criterion n at BUILTIN_FAILURE_CRITERIA + n. Component 1 of the script is index 0 for
    // ComponentRF, and component 12 is index 2.
    const Case cases[] = {
        {"py_fibre", "Script fibre", 0x21, ComponentRF(0, Xt), nullptr},
        {"py_shear", "Script shear", 0x821, ComponentRF(2, S12), "shear by script"},
        {"py_silent", "Script silent", 0x20, DBL_MAX, nullptr},
        {"py_raise", "Script raise", 0x20, DBL_MAX, nullptr},
    };
    for (int n = 0; n < 4; ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.code);
        const int index = BUILTIN_FAILURE_CRITERIA + n;
        EXPECT_STREQ(registry[index].code, c.code);
        EXPECT_STREQ(registry[index].name, c.name);
        EXPECT_EQ(registry[index].flags, c.flags);
        EXPECT_EQ(registry[index].extKind, 2);
        // DBL_MAX stands for no reserve factor and is compared exactly; a computed factor gets a
        // relative tolerance of 2e-5.
        if (c.rf == DBL_MAX) {
            EXPECT_EQ(RunWithCriterion(index), DBL_MAX) << "a criterion that reports nothing gives no factor";
        } else {
            ExpectRelative(RunWithCriterion(index), c.rf, 2e-5, 0.0, "reserve factor");
        }
        if (c.mode != nullptr) {
            // The layer modes come from the run just made, so this check has to follow
            // RunWithCriterion for the same index.
            EXPECT_EQ(LayerMode(0), c.mode);
        }
    }
    EXPECT_NE(std::find(CapturedLines().begin(), CapturedLines().end(), "ValueError: criterion failed on purpose"),
              CapturedLines().end())
        << "the exception of a criterion reaches the output";
}

TEST_F(ScriptCriterionTest, WrongArgumentsRaiseParameterTypeErrorAndReadersGiveZeroOutsideAnEvaluation)
{
    std::string reason;
    // The path returned by Write is a temporary that lives until the end of this full expression,
    // so its c_str() stays valid during the run. A result of 1 means the script ran through;
    // otherwise the reason is shown.
    ASSERT_EQ(RunPythonFile(folder_.Write("calls.py", R"(import korvan
for call in (lambda: korvan.DefineFailureFunction(1, "n", 0x20),
             lambda: korvan.SetFFuncValue("high"),
             lambda: korvan.SetFFuncValueFFM(1.0),
             lambda: korvan.GetStressLimit(1, 1),
             lambda: korvan.GetStressComponent("s1")):
    try:
        call()
    except korvan.error as e:
        print(e)
print(korvan.GetStressComponent(1), korvan.GetStressLimit("T", 1), korvan.SetFFuncValue(2.0))
)").c_str(), reason), 1) << reason;
    // Each of the five bad calls is caught in the script and prints one line. The last line shows
    // that the readers return 0.0 and that SetFFuncValue is accepted, with None as its result,
    // when no criterion is being evaluated.
    std::vector<std::string> expected(5, "Parameter type error");
    expected.push_back("0.0 0.0 None");
    EXPECT_EQ(CapturedLines(), expected);
    EXPECT_EQ(FailureCriterionCount(), BUILTIN_FAILURE_CRITERIA);
}

TEST_F(ScriptCriterionTest, ACodeThatIsNotANameIsNeverRun)
{
    std::string reason;
    // If the code were evaluated as Python text, it would print "ran" and then call abs. The
    // definition itself succeeds and takes a registry place; only the evaluation yields nothing,
    // which the empty output proves.
    ASSERT_EQ(RunPythonFile(folder_.Write("bad.py", "import korvan\n"
                                                    "korvan.DefineFailureFunction('print(\"ran\");abs', 'Bad', 0x21)\n")
                                .c_str(),
                            reason),
              1)
        << reason;
    ASSERT_EQ(FailureCriterionCount(), BUILTIN_FAILURE_CRITERIA + 1);
    EXPECT_EQ(RunWithCriterion(BUILTIN_FAILURE_CRITERIA), DBL_MAX);
    EXPECT_TRUE(CapturedLines().empty());
}

TEST_F(ScriptCriterionTest, ScriptsChooseTheCriterionOfAClassAndTheFactorsOfSafety)
{
    // A known criterion is stored first, so that the refused SetReinforcedFailureFunction call can
    // be seen to leave it alone.
    SetItemIntVar(VRG_FFuncN, CRIT_TSAI_HILL, options);
    std::string reason;
    ASSERT_EQ(RunPythonFile(folder_.Write("settings.py", R"(import korvan
korvan.DefineFailureFunction("py_ud", "Script UD", 0x20)
korvan.SetUnidirectionalFailureFunction("Script UD")
for call in (lambda: korvan.SetReinforcedFailureFunction("Script UD"),
             lambda: korvan.SetUnidirectionalFailureFunction("script ud"),
             lambda: korvan.SetFoSv("high")):
    try:
        call()
    except korvan.error as e:
        print(e)
korvan.SetFoSv(1.5)
korvan.SetFoSc(1.25)
)").c_str(), reason), 1) << reason;
    // The setters look up the displayed name, not the code. A name without the needed flag and a
    // name in the wrong case give the same message, and the lines follow the order of the lambdas.
    EXPECT_EQ(CapturedLines(), (std::vector<std::string>{"Cannot find failure function with given name",
                                                         "Cannot find failure function with given name",
                                                         "Parameter type error"}));
    // The script's only definition takes the first index after the built-in criteria, and the
    // setter stores both this index and the name.
    EXPECT_EQ(GetItemIntVar(options, VRG_FFuncNUD), BUILTIN_FAILURE_CRITERIA);
    EXPECT_STREQ(GetItemStringVar(VRG_FailureFuncUD, options), "Script UD");
    EXPECT_EQ(GetItemIntVar(options, VRG_FFuncN), CRIT_TSAI_HILL) << "the name lacks the reinforced bit";
    // Both factors have exact binary values, so plain equality is enough. The refused text
    // argument came before the valid call and did not prevent it.
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSv, options), 1.5);
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSc, options), 1.25);
}

} // namespace
