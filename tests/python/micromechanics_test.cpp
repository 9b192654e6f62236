// Tests of the module functions of micromechanical models written in Python
// and of the call of such a model.
#include "rules/script_support.h"
#include "store/store_fixture.h"

#include "laminate/laminate.h"
#include "python/python.h"
#include "rules/rules.h"

namespace {

// Model definitions are not part of what StoreTest resets, so the fixture frees them both before
// and after a test; the tests rely on a table that holds just the models of their own script, the
// first at index 0.
class PythonMicromechanicsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        MicMecFreeModels();
        CapturedLines().clear();
    }

    void TearDown() override
    {
        MicMecFreeModels();
        StoreTest::TearDown();
    }

    // Runs the script text; the lines it printed are CapturedLines().
    void RunScript(const std::string& text)
    {
        std::string reason;
        ASSERT_EQ(RunPythonFile(folder_.Write("model.py", text).c_str(), reason), 1) << reason;
    }

    ScratchFolder folder_;
};

TEST_F(PythonMicromechanicsTest, ModelDeclaredByAScriptIsCalledAndReadsItsInputs)
{
    // Both settings are percentages: 60.0 comes back as the volume fraction 0.6 for argument 1 and
    // as the rest, 0.4, for argument 0, and 90.0 comes back from GetF1 as 0.9.
    Handle options = GetCurrentItem(IT_GENERAL);
    SetItemDoubleVar(60.0, VRG_Fraction, options);
    SetItemDoubleVar(90.0, VRG_Direction, options);
    Handle specification = CreateStoreItem(IT_PLYMIC);
    SetItemDoubleVar(0.0, VRPM_FSel, specification);
    // Only c_1 is given a value here, so correction 1 must read 0.8 while corrections 2 and 5 must
    // read the neutral 1.0.
    SetItemDoubleVar(0.8, VRPM_c_1, specification);

    RunScript("import korvan\n"
              "def py_model():\n"
              "    print(korvan.GetVolumeFraction(1), korvan.GetVolumeFraction(0), korvan.GetF1(),\n"
              "          korvan.GetCorrection(1), korvan.GetCorrection(2), korvan.GetCorrection(5))\n"
              "korvan.DefineMicMecModel('Script model', 'py_model')\n");
    ASSERT_EQ(MicMecBuildModelTable(), 1);
    EXPECT_EQ(MicMecModelTable()[0].kind, MICMEC_PYTHON);
    EXPECT_STREQ(MicMecModelTable()[0].function, "py_model");

    // Drops the output so far, so that the comparison sees only what the model prints when it is
    // called.
    CapturedLines().clear();
    CallMicromechanicsModel(0);
    EXPECT_EQ(CapturedLines(), std::vector<std::string>{"0.6 0.4 0.9 0.8 1.0 1.0"});
}

TEST_F(PythonMicromechanicsTest, WrongArgumentsRaiseParameterTypeError)
{
    RunScript("import korvan\n"
              "for call in (lambda: korvan.DefineMicMecModel('only name'),\n"
              "             lambda: korvan.DefineMicMecModel(1, 'f'),\n"
              "             lambda: korvan.GetVolumeFraction('x'),\n"
              "             lambda: korvan.GetCorrection()):\n"
              "    try:\n"
              "        call()\n"
              "    except korvan.error as error:\n"
              "        print(error)\n");
    EXPECT_EQ(CapturedLines(), std::vector<std::string>(4, "Parameter type error"));
    // A refused definition must leave nothing behind, so the table built afterwards is empty.
    EXPECT_EQ(MicMecBuildModelTable(), 0);
}

TEST_F(PythonMicromechanicsTest, ModelThatRaisesIsReportedAndTheCallReturns)
{
    RunScript("import korvan\n"
              "def failing_model():\n"
              "    raise ValueError('no estimate')\n"
              "korvan.DefineMicMecModel('Failing', 'failing_model')\n");
    // Declaring the model does not run it; the ValueError comes only with the call below.
    ASSERT_EQ(MicMecBuildModelTable(), 1);
    CapturedLines().clear();
    CallMicromechanicsModel(0);
    // Calling back() on an empty vector is undefined, hence the fatal check first.
    ASSERT_FALSE(CapturedLines().empty());
    EXPECT_EQ(CapturedLines().back(), "ValueError: no estimate");
}

} // namespace
