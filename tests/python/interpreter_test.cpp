// Tests of the embedded interpreter: start with the module korvan, output
// routing to the sink, script runs and their failures, headed scripts.
//
// The interpreter starts once per process (it cannot start again after it
// ended), so one test environment starts it for every test of this program.
#include "rules/script_support.h"

#include "python/python.h"

#include <algorithm>

namespace {

// Where the tests keep their files: the application folder (with its Lib
// folder), one rule-file folder and one Python folder.
struct PythonFolders {
    ScratchFolder application;
    ScratchFolder rules;
    ScratchFolder scripts;
};

// Set by the environment before the first test and null again after the last, so it may be used
// only while tests run.
PythonFolders* Folders = nullptr;

// Returned by reference so that tests can swap the list. The entry function below reads it at each
// call, so a change takes effect without installing the source again.
std::vector<std::string>& ScriptFolders()
{
    static std::vector<std::string> folders;
    return folders;
}

std::optional<std::string> ScriptFolderEntry(int index)
{
    const std::vector<std::string>& folders = ScriptFolders();
    // An index outside the list yields no value, which lets a caller count up from 0 until the
    // entries end.
    if (index < 0 || index >= static_cast<int>(folders.size()))
        return std::nullopt;
    return folders[static_cast<size_t>(index)];
}

class PythonEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        Folders = new PythonFolders;
        Folders->application.Write("Lib/korvan_lib_probe.py", "PROBE = 'from Lib'\n");
        // One global of each kind that matters: integer, float with a trailing comment, string, a
        // name with a hyphen that Python cannot use as an identifier, and a symbol value. The last
        // two are expected not to reach the scripts.
        Folders->rules.Write("variable.clp", ";; version 2020.0.0.22\n"
                                             "(defglobal MAIN\n"
                                             "   ?*VRX_Probe* = 10000\n"
                                             "   ?*VRX_Ratio* = 0.5   ; a float\n"
                                             "   ?*VRX_Text* = \"ply\"\n"
                                             "   ?*probe-name* = 7\n"
                                             "   ?*VRX_Symbol* = abc\n"
                                             ")\n");
        // Folders, path sources and the output sink are in place before the interpreter starts, so
        // whatever the start reads or prints already goes through them.
        TestFolders() = {Folders->rules.path()};
        SetClipsPathSource(TestFolderEntry);
        ScriptFolders() = {Folders->scripts.path()};
        SetPythonPathSource(ScriptFolderEntry);
        SetPythonOutputSink(CaptureLine);
        std::string reason;
        ASSERT_EQ(InitPython(Folders->application.path().c_str(), reason), 0) << reason;
    }
    void TearDown() override
    {
        // The interpreter ends before the folders go, because its module path points into them.
        ShutDownPython();
        delete Folders;
        Folders = nullptr;
    }
};

// Registration happens during static initialization, before the tests run. GoogleTest takes
// ownership of the environment, so nothing here deletes it.
const auto* const Registered = ::testing::AddGlobalTestEnvironment(new PythonEnvironment);

class PythonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The captured lines and the folder list outlive a single test, and some tests replace the
        // list, so both are reset here.
        CapturedLines().clear();
        ScriptFolders() = {Folders->scripts.path()};
    }

    // Writes `text` as the script `name` of the Python folder and runs it by
    // its bare name; the lines it printed are CapturedLines().
    int RunScript(const std::string& name, const std::string& text, std::string& reason)
    {
        Folders->scripts.Write(name, text);
        return RunPythonFile(name.c_str(), reason);
    }

    // The same for a script that must run to its end.
    std::vector<std::string> Printed(const std::string& name, const std::string& text)
    {
        std::string reason;
        // A non-fatal check, because the fatal ASSERT macros return without a value and cannot be
        // used in a function that returns the lines.
        EXPECT_EQ(RunScript(name, text, reason), 1) << reason;
        return CapturedLines();
    }
};

TEST_F(PythonTest, PrintedLinesReachTheSinkOneByOne)
{
    std::string reason;
    ASSERT_EQ(RunPythonFile(TestDataPath("batch/print.py").c_str(), reason), 1) << reason;
    // The line with the percent sign must arrive unchanged, so printed text may not be treated as
    // a format string on its way to the sink.
    EXPECT_EQ(CapturedLines(), (std::vector<std::string>{"first line", "a 1", "100% done"}));
}

TEST_F(PythonTest, ScriptThatRaisesFailsWithItsTraceback)
{
    const std::string path = TestDataPath("batch/raise.py");
    std::string reason;
    EXPECT_EQ(RunPythonFile(path.c_str(), reason), 0);
    EXPECT_EQ(CapturedLines(), std::vector<std::string>{"before the failure"})
        << "the traceback goes to the caller, not to the output";
    // rfind with position 0 tests only for a prefix, so the traceback must be the very start of
    // the reason.
    EXPECT_EQ(reason.rfind("Traceback (most recent call last):\n", 0), 0u) << reason;
    EXPECT_NE(reason.find("File \"" + path + "\", line 3"), std::string::npos) << reason;
    const std::string last = "\nValueError: batch script failed on purpose";
    // Guards the subtraction below: with a shorter reason the unsigned difference would wrap
    // around and substr would throw. The leading newline in the expected text makes the error a
    // line of its own, and the suffix match rules out a trailing newline.
    ASSERT_GE(reason.size(), last.size());
    EXPECT_EQ(reason.substr(reason.size() - last.size()), last) << reason;
}

TEST_F(PythonTest, ModuleKorvanImportsWithItsConstantsAndException)
{
    // The three limits are compared exactly, so each must reach Python as the same double; they
    // differ from one another, which lets scripts tell them apart.
    EXPECT_EQ(Printed("module.py",
                      "import korvan\n"
                      "print(korvan.KorvanVersion())\n"
                      "print(korvan.DBL_MAX == 1.7976931348623157e308,\n"
                      "      korvan.DBL_INF == 1.7797162035136925e308,\n"
                      "      korvan.RF_CRIT == 1.7617392721650694e308)\n"
                      "print(issubclass(korvan.error, Exception), korvan.error.__name__,\n"
                      "      korvan.error.__module__)\n"
                      "print(korvan.__doc__)\n"),
              (std::vector<std::string>{"2020.0.0.22", "True True True", "True error korvan",
                                        "Korvan module."}));
}

TEST_F(PythonTest, ScriptsThatCannotRunFailWithTheReason)
{
    Folders->scripts.Write("syntax.py", "print('unclosed'\n");
    Folders->scripts.Write("exit3.py", "import sys\nsys.exit(3)\n");
    struct Case {
        std::string path;
        const char* why;
    };
    // Each case stops at a different stage: opening a full path, finding a bare name, reading a
    // folder as a file, compiling, and running. A non-zero sys.exit counts as a failure too.
    const Case cases[] = {
        {Folders->scripts / "missing.py", "No such file or directory"},
        {"not-in-any-folder.py", "Cannot find Python script 'not-in-any-folder.py'"},
        {Folders->scripts.path(), "Is a directory"},
        {"syntax.py", "SyntaxError"},
        {"exit3.py", "SystemExit: 3"},
    };
    for (const Case& failing : cases) {
        SCOPED_TRACE(failing.path);
        std::string reason;
        EXPECT_EQ(RunPythonFile(failing.path.c_str(), reason), 0);
        EXPECT_NE(reason.find(failing.why), std::string::npos) << reason;
    }
    // Checked once after all cases: the reasons go to the caller alone and none of them shows up
    // as script output.
    EXPECT_TRUE(CapturedLines().empty());
}

TEST_F(PythonTest, ExitWithoutCodeOrZeroEndsTheScriptNormally)
{
    for (const char* exit : {"sys.exit()", "sys.exit(0)", "sys.exit(None)"}) {
        SCOPED_TRACE(exit);
        // The fixture clears the lines only once per test; without this the second pass would find
        // "ran" twice.
        CapturedLines().clear();
        EXPECT_EQ(Printed("exit0.py", std::string("import sys\nprint('ran')\n") + exit +
                                          "\nprint('not reached')\n"),
                  std::vector<std::string>{"ran"});
    }
}

TEST_F(PythonTest, OutputIsAssembledIntoWholeLines)
{
    const std::string longLine(600, 'x');
    // Writes are not lines. One write with two newlines gives two lines, "parts" waits until "
    // joined" completes it, and the extra flush adds no empty line. The 600 characters must not be
    // split, and text left without a newline is delivered when the script ends.
    EXPECT_EQ(Printed("output.py", "import sys\n"
                                   "sys.stdout.write('two\\nlines\\n')\n"
                                   "print('parts', end='')\n"
                                   "print(' joined', flush=True)\n"
                                   "sys.stdout.flush()\n"
                                   "print('error stream', file=sys.stderr)\n"
                                   "print('x' * 600)\n"
                                   "print('unfinished', end='')\n"),
              (std::vector<std::string>{"two", "lines", "parts joined", "error stream", longLine,
                                        "unfinished"}));
}

TEST_F(PythonTest, WarningsOnStderrReachTheSink)
{
    // The script is started by its bare name, yet the warning shows the full path, because the
    // file is run under the path it was found at. The source line follows as a line of its own.
    EXPECT_EQ(Printed("warn.py", "import warnings\n"
                                 "warnings.warn('careful', UserWarning)\n"),
              (std::vector<std::string>{
                  Folders->scripts / "warn.py" + ":2: UserWarning: careful",
                  "  warnings.warn('careful', UserWarning)"}));
}

TEST_F(PythonTest, StandardInputIsEmptySoNothingWaits)
{
    // The prompt has no newline, so the empty print() in the handler ends its line; otherwise
    // "EOFError" would be joined to "prompt".
    EXPECT_EQ(Printed("input.py", "import sys\n"
                                  "try:\n"
                                  "    input('prompt')\n"
                                  "except EOFError:\n"
                                  "    print()\n"
                                  "    print('EOFError', repr(sys.stdin.read()))\n"),
              (std::vector<std::string>{"prompt", "EOFError ''"}));
}

TEST_F(PythonTest, MainNamespaceIsSharedBetweenScripts)
{
    // Run only for its effect: the name it leaves behind must be visible to the next script, while
    // __file__ must already name the new one.
    Printed("define.py", "shared_value = 42\n");
    EXPECT_EQ(Printed("use.py", "import os\nprint(shared_value, os.path.basename(__file__))\n"),
              std::vector<std::string>{"42 use.py"});
}

TEST_F(PythonTest, StandardLibraryComesBeforeTheApplicationLibFolder)
{
    // The Lib folder is the last entry of sys.path, so a module there cannot hide a standard one
    // of the same name. The final line shows that the interpreter starts without importing site.
    EXPECT_EQ(Printed("path.py", "import sys, json, korvan_lib_probe\n"
                                 "print(sys.path[-1])\n"
                                 "print(json.dumps([1]), korvan_lib_probe.PROBE)\n"
                                 "print('site' in sys.modules)\n"),
              (std::vector<std::string>{Folders->application / "Lib", "[1] from Lib", "False"}));
}

TEST_F(PythonTest, RuleEngineGlobalsOfVariableClpAreNamesOfTheScripts)
{
    // Values keep their types: the string prints without its quotes. The symbol and the hyphenated
    // name are looked up in globals() because using them directly would raise an error or parse as
    // a subtraction.
    EXPECT_EQ(Printed("globals.py", "print(VRX_Probe, VRX_Ratio, VRX_Text)\n"
                                    "print('VRX_Symbol' in globals(), 'probe-name' in globals())\n"),
              (std::vector<std::string>{"10000 0.5 ply", "False False"}));
}

TEST_F(PythonTest, ModuleFunctionsCheckTheirArguments)
{
    // One call passes a wrong type, the other an argument too many. The lambdas delay the calls
    // until they are inside the try block.
    EXPECT_EQ(Printed("arguments.py",
                      "import korvan\n"
                      "for call in (lambda: korvan.korvanOutput(5),\n"
                      "             lambda: korvan.KorvanVersion(1)):\n"
                      "    try:\n"
                      "        call()\n"
                      "    except TypeError:\n"
                      "        print('TypeError')\n"),
              (std::vector<std::string>{"TypeError", "TypeError"}));
}

TEST_F(PythonTest, HeadedScriptsRunFolderByFolderInNameOrder)
{
    ScratchFolder first;
    ScratchFolder second;
    const std::string header = "# Korvan failure function";
    auto script = [&](const std::string& name) {
        return header + "\nprint('" + name + "')\n";
    };
    // Files are written out of order to show the sorting. Those expected not to run are c.PY,
    // because the extension must match in case, late.py, whose header follows 121 characters of
    // other text, plain.py without a header, and notes.txt. The failing script sorts first, so the
    // others show that a failure does not stop the run.
    first.Write("b.py", script("b"));
    first.Write("A.py", script("A"));
    first.Write("c.PY", script("c.PY"));
    first.Write("late.py", std::string(120, '#') + "\n" + script("late"));
    first.Write("plain.py", "print('plain')\n");
    first.Write("notes.txt", script("notes"));
    first.Write("0fails.py", header + "\nraise RuntimeError('headed script failed')\n");
    second.Write("a.py", script("second a"));
    // The missing folder stands in the middle to show that the run goes on to the next one.
    ScriptFolders() = {first.path(), "/nonexistent-korvan-folder", second.path()};

    ::testing::internal::CaptureStderr();
    RunPythonScriptsWithHeader(header.c_str());
    const std::string messages = ::testing::internal::GetCapturedStderr();
    // Sorting is per folder: in one common list, a.py of the second folder would come before b.py
    // of the first.
    EXPECT_EQ(CapturedLines(), (std::vector<std::string>{"A", "b", "second a"}));
    EXPECT_EQ(messages.rfind("Error reading file: " + (first / "0fails.py") + "\nTraceback", 0), 0u)
        << messages;
    EXPECT_NE(messages.find("RuntimeError: headed script failed"), std::string::npos) << messages;
}

TEST_F(PythonTest, HeadedScriptsNeedAPythonFolder)
{
    // With an empty list the run reports the missing path instead of doing nothing silently. The
    // fixture restores the list for the next test.
    ScriptFolders().clear();
    ::testing::internal::CaptureStderr();
    RunPythonScriptsWithHeader("# Korvan micromechanics");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Pythonpath not defined\n");
}

TEST(PythonLifecycle, StartingAgainWhileRunningChangesNothing)
{
    std::string reason;
    // The environment has already started the interpreter, so the call reports success and the
    // unusable folder name plays no part.
    EXPECT_EQ(InitPython("/elsewhere", reason), 0);
    EXPECT_TRUE(reason.empty());
    EXPECT_EQ(IsPythonRunning(), 1);
}

// Ends the interpreter and tries to start it again: exits 0 when the start is
// refused with a reason and scripts are refused too.
[[noreturn]] void ShutDownAndStartAgain()
{
    ShutDownPython();
    // The second call checks that shutting down an interpreter that has already ended does no
    // harm.
    ShutDownPython();
    std::string startReason;
    const int started = InitPython(Folders->application.path().c_str(), startReason);
    std::string runReason;
    const int ran = RunPythonFile(TestDataPath("batch/print.py").c_str(), runReason);
    // Both reasons go to stderr because that is the stream the death test matches against.
    std::fprintf(stderr, "%s\n%s\n", startReason.c_str(), runReason.c_str());
    std::fflush(stderr);
    // Leaves at once, without running destructors or exit handlers of the copied test program. The
    // code is 0 only if the restart was refused, the script did not run and the interpreter
    // reports itself as stopped.
    std::_Exit(started == 1 && ran == 0 && IsPythonRunning() == 0 ? 0 : 1);
}

TEST(PythonLifecycleDeathTest, CannotStartAgainAfterShutDown)
{
    // The shutdown happens in a child process, because it cannot be undone: in this process it
    // would leave the remaining tests without an interpreter.
    EXPECT_EXIT(ShutDownAndStartAgain(), ::testing::ExitedWithCode(0),
                "The Python interpreter cannot be started again in this process\n"
                "The Python interpreter is not running\n");
}

} // namespace
