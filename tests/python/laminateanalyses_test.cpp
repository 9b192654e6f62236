// Tests of the laminate analysis functions of the module korvan: a script
// builds a laminate with AddLayer on its object while another laminate is
// current, runs the 2.5-D behaviour, the load response and the failure
// analysis, and reads results that must match classical laminate theory and
// the maximum-stress reserve factor written out by hand; a laminate whose ply
// lacks strengths fails its input data check without losing old results.
#include "failure/crossply_fixture.h"
#include "rules/script_support.h"

#include "batch/batch.h"
#include "gui/app.h"
#include "python/python.h"
#include "startup/startup.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class LaminateAnalysisScriptTest : public CrossPlyFailureTest {
protected:
    void SetUp() override
    {
        CrossPlyFailureTest::SetUp();
        CapturedLines().clear();
        CloseBatchLog();
        AppSetBatchLogSink(WriteBatchLogLine);
        AppSetResource("WorkBatchPath", work_.path().c_str());
        savedRunMode_ = RunMode;
        RunMode = RUN_BATCH;
        SetItemStringVar(VRD_Name, loading, "Shear and tension");
    }

    void TearDown() override
    {
        RunMode = savedRunMode_;
        CloseBatchLog();
        AppSetBatchLogSink(nullptr);
        AppSetResource("WorkBatchPath", "");
        CrossPlyFailureTest::TearDown();
    }

    std::vector<std::string> Run(const std::string& text)
    {
        CapturedLines().clear();
        work_.Write("script.py", "import korvan as k\n" + text);
        std::string reason;
        EXPECT_EQ(RunPythonFile((work_ / "script.py").c_str(), reason), 1) << reason;
        return CapturedLines();
    }

    std::string Log()
    {
        CloseBatchLog();
        return ReadWholeFile(work_ / "batch_log.txt");
    }

    ScratchFolder work_;
    int savedRunMode_ = 0;
};

// Builds laminate S = [0/90/90/0] of ply CE on its object while laminate
// "Other" is current, and a spare ply.
constexpr char BuildLaminate[] = "spare = k.NewPly()\n"
                                 "spare.Name = 'Spare'\n"
                                 "s = k.NewLaminate()\n"
                                 "s.Name = 'S'\n"
                                 "other = k.NewLaminate()\n"
                                 "other.Name = 'Other'\n"
                                 "ce = k.GetPly('CE')\n"
                                 "for angle in (0.0, 90.0, 90.0, 0.0):\n"
                                 "    s.AddLayer(ce, angle, 0.0)\n"
                                 "s.Tr = 20.0\n"
                                 "s.mr = 0.0\n"
                                 "load = k.GetLaminateLoad('Shear and tension')\n"
                                 "part = load.GetVariablePart()\n"
                                 "part.f1 = 150e3\n"
                                 "part.f3 = 20e3\n";

TEST_F(LaminateAnalysisScriptTest, AScriptBuildsALaminateAndGetsTheResultsOfItsAnalyses)
{
    const std::vector<std::string> printed =
        Run(std::string(BuildLaminate) +
            "print(len(s.ListLayers()), len(other.ListLayers()), k.GetLaminate().Name)\n"
            "behaviour = k.Laminate25dBehavior(s)\n"
            "print(repr(behaviour.E_x))\n"
            "response = k.LaminateLoadResponse(s, load)\n"
            "print(type(response).__name__)\n"
            "failure = k.LaminateFailure(laminate=s, load=load)\n"
            "print(repr(failure.RF))\n");
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_EQ(printed[0], "4 0 Other") << "the laminate current before stays current";

    const std::vector<HandLayer> layers = HandLayers({0.0, 90.0, 90.0, 0.0}, CarbonEpoxy);
    ExpectRelative(std::strtod(printed[1].c_str(), nullptr), InPlaneModuli(layers)[0], 1e-9, 0.0, "E_x");
    EXPECT_EQ(printed[2], "item");
    ExpectRelative(std::strtod(printed[3].c_str(), nullptr), LaminateMaxStressRF(layers, {150e3, 0.0, 20e3}),
                   1e-6, 0.0, "reserve factor");

    const std::string log = Log();
    for (const char* lines : {"\nLaminate 2.5d behavior analysis\nLaminate: S\nAngle: 0.000000\n",
                              "\nLaminate load response analysis\nLaminate: S\nLaminate load: Shear and tension\n"
                              "Angle: 0.000000\n",
                              "\nLaminate failure analysis\nLaminate: S\nLaminate load: Shear and tension\n"
                              "Angle: 0.000000\nFailure functions: "})
        EXPECT_NE(log.find(lines), std::string::npos) << lines << "\n" << log;
}

TEST_F(LaminateAnalysisScriptTest, AFailedInputDataCheckRaisesAndKeepsTheOldResults)
{
    const std::vector<std::string> printed =
        Run("weak = k.NewPly()\n"
            "weak.Name = 'Weak'\n"
            "for name, value in (('E_1', 40e9), ('E_2', 8e9), ('G_12', 4e9), ('nu_12', 0.3), ('t', 0.2e-3)):\n"
            "    setattr(weak, name, value)\n"
            "w = k.NewLaminate()\n"
            "w.Name = 'W'\n"
            "w.AddLayer(weak, 0.0, 0.0)\n"
            "w.Tr = 20.0\n"
            "w.mr = 0.0\n"
            "load = k.GetLaminateLoad(0)\n"
            "k.Laminate25dBehavior(w)\n"
            "before = len(w.ListResult())\n"
            "try:\n"
            "    k.LaminateFailure(w, load)\n"
            "except k.error as e:\n"
            "    print(e)\n"
            "print(before, len(w.ListResult()))\n");
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0], "Input data check failed");
    EXPECT_NE(printed[1], "0 0");
    EXPECT_EQ(printed[1].substr(0, printed[1].find(' ')), printed[1].substr(printed[1].find(' ') + 1))
        << "the old results stay";
    const std::string log = Log();
    EXPECT_NE(log.find("NOTE"), std::string::npos) << log;
    EXPECT_NE(log.find("Weak"), std::string::npos) << log;
}


// A load whose type is not set defines nothing, and a ply of no physical class
// has no failure criterion: the input data check refuses the run with a note
// for each, where the analysis once gave an infinite or undefined reserve
// factor and no message.
TEST_F(LaminateAnalysisScriptTest, ALoadOfNoTypeAndAPlyOfNoClassFailTheInputDataCheck)
{
    const std::vector<std::string> untyped =
        Run(std::string(BuildLaminate) +
            "bare = k.NewLaminateLoad()\n"
            "bare.Name = 'N1'\n"
            "bare.AddVariablePart().f1 = 150e3\n"
            "try:\n"
            "    print(k.LaminateFailure(s, bare).RF)\n"
            "except k.error as e:\n"
            "    print(e)\n");
    ASSERT_EQ(untyped.size(), 1u);
    EXPECT_EQ(untyped[0], "Input data check failed");
    const std::string log = Log();
    EXPECT_NE(log.find("Laminate load N1: no load type defined"), std::string::npos) << log;

    const std::vector<std::string> classless =
        Run("plain = k.NewPly()\n"
            "plain.Name = 'Plain'\n"
            "for name, value in (('E_1', 140e9), ('E_2', 9e9), ('G_12', 4.6e9), ('nu_12', 0.3), ('t', 0.125e-3)):\n"
            "    setattr(plain, name, value)\n"
            "p = k.NewLaminate()\n"
            "p.Name = 'P'\n"
            "p.AddLayer(plain, 0.0, 0.0)\n"
            "p.Tr = 20.0\n"
            "p.mr = 0.0\n"
            "try:\n"
            "    print(k.LaminateFailure(p, k.GetLaminateLoad('Shear and tension')).RF)\n"
            "except k.error as e:\n"
            "    print(e)\n");
    ASSERT_EQ(classless.size(), 1u);
    EXPECT_EQ(classless[0], "Input data check failed");
    const std::string second = Log();
    const size_t ply = second.find("Ply Plain");
    ASSERT_NE(ply, std::string::npos) << second;
    EXPECT_NE(second.find("Physical class", ply), std::string::npos) << second;
}


// A reserve factor that cannot be a number for a reason the check cannot see
// is a counted warning that names the laminate, the load and the reason.
TEST_F(LaminateAnalysisScriptTest, AnUnboundedReserveFactorIsACountedWarning)
{
    const std::vector<std::string> printed = Run(std::string(BuildLaminate) +
                                                 "for name in ('f1', 'f2', 'f3', 'm1', 'm2', 'm3', 'q1', 'q2'):\n"
                                                 "    setattr(part, name, 0.0)\n"
                                                 "print(k.LaminateFailure(s, load).RF)\n");
    ASSERT_EQ(printed.size(), 1u);
    const std::string log = Log();
    EXPECT_NE(log.find("Warning: Laminate S, laminate load Shear and tension: the reserve factor is "),
              std::string::npos)
        << printed[0] << "\n" << log;
    EXPECT_NE(log.find("(the forces and moments of the load's variable part are all zero)"), std::string::npos)
        << log;
}


TEST_F(LaminateAnalysisScriptTest, ANewCaseDescribesItsFailureSettings)
{
    const std::vector<std::string> printed = Run("k.NewCase()\n"
                                                 "g = k.GetGeneral()\n"
                                                 "print(g.FailureFuncDesc)\n");
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0], "(NULL)");
    EXPECT_NE(printed[0], "None");
    EXPECT_NE(printed[0], "");
}

} // namespace
namespace {

// A script's edit of a ply drops what was computed from the old constants:
// the laminate's next analysis gives the moduli of the edited ply.
TEST_F(LaminateAnalysisScriptTest, AnEditOfAPlyByAScriptIsSeenByTheNextAnalysis)
{
    const std::vector<std::string> printed = Run(std::string(BuildLaminate) +
                                                 "print(repr(k.Laminate25dBehavior(s).E_x))\n"
                                                 "ce.E_1 = 2 * ce.E_1\n"
                                                 "print(repr(k.Laminate25dBehavior(s).E_x))\n");
    ASSERT_EQ(printed.size(), 2u);
    PlyConstants stiffer = CarbonEpoxy;
    stiffer.E1 *= 2;
    const double before = InPlaneModuli(HandLayers({0.0, 90.0, 90.0, 0.0}, CarbonEpoxy))[0];
    const double after = InPlaneModuli(HandLayers({0.0, 90.0, 90.0, 0.0}, stiffer))[0];
    ExpectRelative(std::strtod(printed[0].c_str(), nullptr), before, 1e-9, 0.0, "E_x before");
    ExpectRelative(std::strtod(printed[1].c_str(), nullptr), after, 1e-9, 0.0, "E_x after");
}

} // namespace
