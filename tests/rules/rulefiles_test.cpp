// Tests of rule files: the folder search, the once-per-name rule, batches named
// ".bat", the version check of variable.clp and the general rule files.
#include "rules/script_support.h"

#include "rules/rules.h"

#include <memory>
#include <sstream>

namespace {

// Each test gets two empty rule-file folders; names must differ between tests,
// since a name once requested stays requested for the whole process.
class RuleFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CapturedLines().clear();
        TestFolders() = {first_.path(), second_.path()};
    }
    void TearDown() override { TestFolders().clear(); }

    // The lines the engine printed for `expression`, run as a batch.
    std::vector<std::string> Evaluate(const std::string& expression)
    {
        CapturedLines().clear();
        std::string reason;
        RunClipsBatchFile(scratch_.Write("eval.kvb", "(printout t " + expression + " crlf)\n").c_str(),
                          reason);
        std::vector<std::string> lines;
        lines.swap(CapturedLines());
        return lines;
    }

    ScratchFolder first_;
    ScratchFolder second_;
    ScratchFolder scratch_;
};

TEST_F(RuleFileTest, LoadsFromTheFirstFolderThatHoldsTheFile)
{
    second_.Write("only-second.clp", "(deffunction only-second-origin () second)\n");
    first_.Write("in-both.clp", "(deffunction in-both-origin () first)\n");
    second_.Write("in-both.clp", "(deffunction in-both-origin () second)\n");

    EXPECT_EQ(LoadClipsFile("only-second.clp"), 1);
    EXPECT_EQ(Evaluate("(only-second-origin)"), std::vector<std::string>{"second"});
    EXPECT_EQ(LoadClipsFile("in-both.clp"), 1);
    EXPECT_EQ(Evaluate("(in-both-origin)"), std::vector<std::string>{"first"});
    EXPECT_EQ(FindClipsFile("in-both.clp"), first_ / "in-both.clp");
    EXPECT_EQ(FindClipsFile("only-second.clp"), second_ / "only-second.clp");
    EXPECT_EQ(FindClipsFile("nowhere.clp"), "");
}

TEST_F(RuleFileTest, NameIsLoadedOncePerProcessEvenAfterAFailure)
{
    first_.Write("once.clp", "(deffunction once-value () 1)\n");
    EXPECT_EQ(LoadClipsFile("once.clp"), 1);
    first_.Write("once.clp", "(deffunction once-value () 2)\n");
    EXPECT_EQ(LoadClipsFile("once.clp"), 1);
    EXPECT_EQ(Evaluate("(once-value)"), std::vector<std::string>{"1"});

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadClipsFile("absent.clp"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error opening Clips file 'absent.clp'\n");
    first_.Write("absent.clp", "(deffunction absent-value () 3)\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadClipsFile("absent.clp"), 0) << "a failed name is answered again, not tried again";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A clear removes the file's constructs, so the next request loads it again
// instead of answering "loaded" while its functions are gone.
TEST_F(RuleFileTest, AClearedEngineLoadsItsFilesAgain)
{
    // A rule that calls the function by name leaves it counted as in use by
    // the engine's own bookkeeping; the clear goes through all the same.
    first_.Write("cleared.clp", "(deffunction cleared-value () 7)\n"
                                "(defrule call-by-name (tool-is cleared) => (funcall cleared-value))\n");
    EXPECT_EQ(LoadClipsFile("cleared.clp"), 1);
    EXPECT_EQ(RunClipsTool("(tool-is cleared)"), 1);
    ClearClipsEnvironment();
    EXPECT_NE(Evaluate("(cleared-value)"), std::vector<std::string>{"7"}) << "the clear removed the function";
    EXPECT_EQ(LoadClipsFile("cleared.clp"), 1);
    EXPECT_EQ(Evaluate("(cleared-value)"), std::vector<std::string>{"7"});
    ResetClipsEnvironment();
    first_.Write("cleared.clp", "(deffunction cleared-value () 8)\n");
    EXPECT_EQ(LoadClipsFile("cleared.clp"), 1);
    EXPECT_EQ(Evaluate("(cleared-value)"), std::vector<std::string>{"7"}) << "a reset keeps the loaded file";
}

TEST_F(RuleFileTest, FileWithErrorsGivesMinusOneAfterEachFolder)
{
    const std::string broken = "(deffunction broken-value ( 1)\n";
    first_.Write("broken.clp", broken);
    second_.Write("broken.clp", broken);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadClipsFile("broken.clp"), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error loading clips file '" + (first_ / "broken.clp") + "'\n" +
                  "Error loading clips file '" + (second_ / "broken.clp") + "'\n");
}

TEST_F(RuleFileTest, OnlyATrailingDotBatRunsAsABatch)
{
    const std::string commands = "(printout t \"ran as batch\" crlf)\n";
    struct Case {
        const char* name;
        bool runsAsBatch;
    };
    const Case cases[] = {
        {"commands.bat", true},
        {"commands.bat.clp", false},
        {"commands.BAT", false},
    };
    for (const Case& file : cases) {
        SCOPED_TRACE(file.name);
        second_.Write(file.name, commands);
        CapturedLines().clear();
        ::testing::internal::CaptureStderr();
        const int result = LoadClipsFile(file.name);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, file.runsAsBatch ? 1 : -1);
        const auto& lines = CapturedLines();
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "ran as batch") != lines.end(),
                  file.runsAsBatch);
    }
}

TEST_F(RuleFileTest, OptionalFileLoadsAgainOnEveryCall)
{
    second_.Write("optional.clp", "(deffunction optional-value () 5)\n");
    EXPECT_EQ(LoadFromClipsPath("optional.clp"), 1);
    second_.Write("optional.clp", "(deffunction optional-value () 6)\n");
    EXPECT_EQ(LoadFromClipsPath("optional.clp"), 1);
    EXPECT_EQ(Evaluate("(optional-value)"), std::vector<std::string>{"6"});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadFromClipsPath("no-optional.clp"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "no message";
}

TEST(VariableClpVersion, IsTheFirstNumberAfterTheWordVersion)
{
    const std::string farOut = std::string(200, ' ') + "; version 2020.0.0.22";
    struct Case {
        std::string text;
        int agrees;
        const char* read;
    };
    const Case cases[] = {
        {";; version 2020.0.0.22\n", 1, "2020.0.0.22"},
        {"(defglobal ?*version* = \"2020.0\")\n", 1, "2020.0"},
        {";; version 2019.1\n(defglobal ?*x* = 1)\n", 0, "2019.1"},
        {"(defglobal ?*x* = 1)\n", 0, ""},
        {";; version unknown\n;; version 2020.0.0.22\n", 1, "2020.0.0.22"},
        {";; Version 2020.0.0.22\n", 0, ""},
        {farOut + "\n", 1, "2020.0.0.22"},
        {";; version 2020.0.0.22.7\r\n", 0, "2020.0.0.22.7"},
    };
    for (const Case& file : cases) {
        SCOPED_TRACE(file.text);
        std::istringstream in(file.text);
        EXPECT_EQ(CheckVariableClpVersion(in), file.agrees);
        EXPECT_EQ(VariableClpVersionRead(), file.read);
    }
}

TEST_F(RuleFileTest, VariableClpOfAnotherVersionWarnsAndStillLoads)
{
    first_.Write("variable.clp", ";; version 2019.1\n(deffunction variable-probe () 9)\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadClipsFile("variable.clp"), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Variable.clp ( 2019.1 ) not in synch. with current version: 2020.0.0.22\n");
    EXPECT_EQ(Evaluate("(variable-probe)"), std::vector<std::string>{"9"});
}

// In a process of its own: loads the general rule files from the folders
// `folders` holds after `prepare` wrote into them, prints `show` through the
// engine to stderr and exits with what LoadGeneralRuleFiles returned.
template <class Prepare>
[[noreturn]] void LoadGeneralRuleFilesAndExit(int folderCount, Prepare prepare, const std::string& show)
{
    std::vector<std::unique_ptr<ScratchFolder>> folders;
    TestFolders().clear();
    for (int index = 0; index < folderCount; ++index) {
        folders.push_back(std::make_unique<ScratchFolder>());
        TestFolders().push_back(folders.back()->path());
    }
    prepare(*folders.front());
    SetClipsOutputSink(nullptr);
    const int loaded = LoadGeneralRuleFiles();
    std::string reason;
    RunClipsBatchFile(folders.front()->Write("show.kvb", show).c_str(), reason);
    std::fflush(stderr);
    std::_Exit(loaded);
}

// The general rule files record their names for the whole process, so each
// case runs in a process of its own.
TEST(GeneralRuleFilesDeathTest, MissingFirstFileEndsWithTheFolders)
{
    EXPECT_EXIT(LoadGeneralRuleFilesAndExit(2, [](const ScratchFolder&) {}, ""),
                ::testing::ExitedWithCode(0),
                "Error opening Clips file 'dedu_ocl.clp'\nError initializing Clips.\n"
                "Please check 'clppath' in file 'korvanrc'.\n"
                "\\(clppath points now to '[^ ]+ [^ ]+ '\\)");
}

// Each later file takes the next number when it loads; dedu_fun.clp carries an
// error after its number and dedu_ctr.clp is missing.
void WriteNumberedGeneralFiles(const ScratchFolder& folder)
{
    folder.Write("dedu_ocl.clp", "(defglobal ?*loads* = 0)\n"
                                 "(deffunction next-load () (bind ?*loads* (+ ?*loads* 1)))\n");
    const char* later[] = {"variable.clp", "db-filter-api.clp", "fe-export-api.clp",
                           "analysis-spec.clp", "dedu_tmp.clp", "dedu_gen.clp",
                           "dedu_fun.clp", "dedu_ge2.clp", "dedu_fu2.clp"};
    for (int index = 0; index < 9; ++index)
        folder.Write(later[index], ";; version 2020.0.0.22\n(defglobal ?*load-" +
                                       std::to_string(index) + "* = (next-load))\n");
    std::ofstream(folder / "dedu_fun.clp", std::ios::app) << "(deffunction broken ( 1)\n";
}

TEST(GeneralRuleFilesDeathTest, LaterFilesAreLoadedInOrderWhateverTheyGive)
{
    std::string show = "(printout t \"order\"";
    for (int index = 0; index < 9; ++index)
        show += " \" \" ?*load-" + std::to_string(index) + "*";
    show += " crlf)\n";
    EXPECT_EXIT(LoadGeneralRuleFilesAndExit(1, WriteNumberedGeneralFiles, show),
                ::testing::ExitedWithCode(1),
                "Error loading clips file '[^']*/dedu_fun.clp'\n(.|\n)*"
                "Error opening Clips file 'dedu_ctr.clp'\n(.|\n)*"
                "order 1 2 3 4 5 6 7 8 9\n");
}

} // namespace
