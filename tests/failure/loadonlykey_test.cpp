// The key of a first-ply-failure run whose only change since the last
// complete run of the laminate is the load: it holds after edits of the load
// parts' resultants and after nothing else.
#include "laminate/response_fixture.h"

#include "analysis/analysis.h"
#include "casefile/casefile.h"
#include "failure/failure.h"
#include "failure/fpf_internal.h"
#include "support/failuresetup.h"
#include "support/scratch.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace {

// One laminate of eight layers, two loadings and a prepared probabilistic analysis serve the whole
// table of cases. What the tests change in the process (TMPDIR, the fixed seed, the load-only
// switch) is put back in TearDown, so other tests start from the usual state.
class LoadOnlyKeyTest : public ResponseTest {
protected:
    void SetUp() override
    {
        ResponseTest::SetUp();
        const char* old = std::getenv("TMPDIR");
        // The value is copied because the pointer from getenv may not outlive the setenv below. An
        // unset variable is kept as nullopt, apart from one set to an empty text.
        savedTmpdir = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        setenv("TMPDIR", scratch.path().c_str(), 1);
        options = GetCurrentItem(IT_GENERAL);
        strength = UsePlainTsaiWuCarbon(options, ply);
        SetItemDoubleVar(150e3, VRD_f1, variablePart);
        SetItemDoubleVar(-30e3, VRD_f2, variablePart);
        SetItemDoubleVar(12e3, VRD_m1, variablePart);
        SetItemDoubleVar(20e3, VRD_f1, constantPart);
        Build({{0.0, 45.0, -45.0, 90.0, 90.0, -45.0, 45.0, 0.0}});
        SetItemStringVar(VRD_Name, loading, "Load 1");
        otherLoading = CreateStoreItem(IT_LOADING);
        SetItemIntVar(VRD_Type, LOAD_FORCEM, otherLoading);
        otherPart = MakeLoadPart(LOAD_PART_VARIABLE);
        SetItemDoubleVar(90e3, VRD_f1, otherPart);
        // A probabilistic analysis of E2 and the variable part, at hand
        // for a run between two runs of the laminate.
        SetItemStrTblVar(VRP_StatVarName, ply, 0, "VRP_E_2");
        SetItemIntTblVar(VRP_Distribution, 0, ply, PD_NORMAL);
        SetItemDoubleTblVar(0, 0.05 * CarbonEpoxy.E2, VRP_StdDev, ply);
        SetItemIntVar(VRD_Distribution, PD_NORMAL, variablePart);
        SetItemDoubleVar(0.05, VRD_CoeffOfVar, variablePart);
        // LamRebuildPlyRefs takes no laminate, so the laminate is made current again after the
        // items created above.
        SetCurrentItem(laminate);
        LamRebuildPlyRefs();
        analysis = CreateStoreItem(IT_PROPABSA);
        SetItemDoubleVar(50.0, VRPB_Confidence, analysis);
        SetItemDoubleVar(5.0, VRPB_ErrorProc, analysis);
        SetItemIntVar(VRPB_Analysis, 1, analysis);
        SetItemIntVar(VRPB_VarFilter, PF_ELASTIC | PF_LOADS, analysis);
        SetItemStringVar(VRPB_LaminateName, analysis, "L");
        // With a fixed seed the probabilistic case draws the same samples each time the test runs.
        ProbFixedSeed = 4711;
        SetLoadOnlyRunsOn(true);
    }

    void TearDown() override
    {
        // A case that turns the switch off and is then left early would otherwise hand that state
        // to the next test.
        SetLoadOnlyRunsOn(true);
        ProbFixedSeed = 0;
        if (savedTmpdir)
            setenv("TMPDIR", savedTmpdir->c_str(), 1);
        else
            unsetenv("TMPDIR");
        ResponseTest::TearDown();
    }

    // A run of the laminate under the loading at theta, as the laminate
    // analyses start it.
    void Run(Handle under, double theta = 0.0) const
    {
        // LamCalcFPF is given only the angle; the laminate and the loading it works on are the
        // current ones, so both are set before each call.
        SetCurrentItem(laminate);
        SetCurrentItem(under);
        ASSERT_EQ(LamCalcFPF(theta), 1);
    }

    // An edit of a load part's resultants as the editor makes it: the
    // values written, then the part marked changed.
    void LoadEdit(Handle part, double f1, double m2 = 0.0) const
    {
        // Both f1 and m2 are written at each edit, so leaving out m2 sets it to 0: an m2 of 5e3
        // from one case is gone after the next edit of the same part. The other resultants keep
        // their values.
        SetItemDoubleVar(f1, VRD_f1, part);
        SetItemDoubleVar(m2, VRD_m2, part);
        // MarkItemChanged gets a type and no handle, so the part has to be current first.
        SetCurrentItem(part);
        MarkItemChanged(IT_LOADPART);
    }

    // A value of a load part other than a resultant changed with a load
    // edit of the part, through the editor.
    void EditWithValue(Handle part, int var, double value) const
    {
        // Written before the mark that LoadEdit makes. The key must therefore fail because of
        // which value changed, not because the write came after the mark.
        SetItemDoubleVar(value, var, part);
        LoadEdit(part, 160e3);
    }

    // The case written and read again into a new current case; the fixture
    // then points at its laminate, ply, loading and parts.
    void SaveAndReopen()
    {
        const std::string file = "loadonly.kdf";
        ASSERT_EQ(WriteCaseFile((scratch / file).c_str()), 1);
        Handle caseItem = AllocItem(IT_CASE);
        SetCurrentItem(caseItem);
        SetItemStringVar(VRC_CaseDir, caseItem, scratch.path().c_str());
        SetItemStringVar(VRC_CaseFile, caseItem, file.c_str());
        // The context applies to this one read and is reset before the result is checked, so a
        // failed read does not leave it set.
        CaseReadContext = CRC_GUI_OPEN;
        const int read = ReadCaseFile(1, 0);
        CaseReadContext = CRC_UNSET;
        ASSERT_EQ(read, 1);
        // The handles still name items of the case that was written. They are replaced here
        // because the remaining runs, and the table's last case, work on the case just read.
        laminate = ChildrenOf(caseItem, IT_LAMINATE).at(0);
        loading = ChildrenOf(caseItem, IT_LOADING).at(0);
        for (Handle part : ChildrenOf(loading, IT_LOADPART))
            (GetItemIntVar(part, VRD_Part) == LOAD_PART_VARIABLE ? variablePart : constantPart) = part;
        // With a load edit made in the new case, the edit itself is no reason for the key to fail;
        // the change of case is.
        LoadEdit(variablePart, 170e3);
    }

    void ProbabilisticRun() const
    {
        SetAnalysisRunState(nullptr, 13, 0);
        SetCurrentItem(analysis);
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        ProbAnalysisContext* context = ProbCreateContext();
        int kind = -1;
        ASSERT_NE(context, nullptr);
        ASSERT_NE(ProbReadAnalysisItem(context, &kind), nullptr);
        // Set after the analysis item is read and before the run starts, so that the run uses 5.
        context->settings[PS_SAMPLES] = 5;
        EXPECT_EQ(ProbAnalysisRun(context, kind), 1);
    }

    // Being a member, the folder lasts until after TearDown, which has by then pointed TMPDIR
    // elsewhere.
    ScratchFolder scratch;
    std::optional<std::string> savedTmpdir;
    Handle options = nullptr;
    Handle strength = nullptr;
    Handle otherLoading = nullptr;
    Handle otherPart = nullptr;
    Handle analysis = nullptr;
};

// The cases share one laminate and their edits add up: the 30 degree layer, for one, stays for the
// cases after it. The order of the table therefore matters. Each case is judged against the run
// made just before its edit, not against the state from SetUp.
TEST_F(LoadOnlyKeyTest, OnlyEditsOfTheLoadPartsResultantsKeepTheKey)
{
    // Each case follows a complete run of the laminate under the loading at
    // 0 degrees; its run is at theta, under the other loading when asked.
    struct Case {
        const char* what;
        bool holds;
        std::function<void()> edit;
        double theta = 0.0;
        bool otherLoadingRun = false;
    };
    // The edits capture by reference and read the fixture's handles when they are called, so the
    // last case edits the parts that SaveAndReopen has put in place.
    const Case cases[] = {
        {"the variable part's resultants", true, [&] { LoadEdit(variablePart, 160e3, 5e3); }},
        {"the constant part's resultants", true, [&] { LoadEdit(constantPart, 25e3, -2e3); }},
        {"both parts' resultants", true, [&] {
             LoadEdit(variablePart, 140e3);
             LoadEdit(constantPart, 15e3);
         }},
        {"several edits of a part", true, [&] {
             // Three marks lie between two runs, with f1 ending at 150e3; the number of edits must
             // not matter.
             for (double f1 : {130e3, 135e3, 150e3})
                 LoadEdit(variablePart, f1);
         }},
        {"no edit", false, [] {}},
        {"another loading's part", false, [&] { LoadEdit(otherPart, 95e3); }},
        {"a ply constant", false, [&] {
             SetItemDoubleVar(9.5e9, VRP_E_2, ply);
             LoadEdit(variablePart, 160e3);
         }},
        {"a layer angle", false, [&] {
             SetItemDoubleVar(30.0, VRY_Ltheta, Stack(laminate)[1]);
             LoadEdit(variablePart, 150e3);
         }},
        {"a layer thickness", false, [&] {
             // Here the foreign change follows the load edit, while in the case above it comes
             // first. The key has to fail in either order.
             LoadEdit(variablePart, 160e3);
             SetItemDoubleVar(0.2e-3, VRY_Lt, Stack(laminate)[2]);
         }},
        {"a layer added", false, [&] {
             SetCurrentItem(laminate);
             Layer("CE", 0.0);
             RebuildLaminateLayers(1, 0);
             LoadEdit(variablePart, 150e3);
         }},
        {"a layer deleted", false, [&] {
             LoadEdit(variablePart, 160e3);
             SetCurrentItem(laminate);
             DeleteStoreItem(Stack(laminate).back());
             RebuildLaminateLayers(1, 0);
         }},
        {"a laminate value", false, [&] {
             SetItemDoubleVar(ReferenceTemperature + 5.0, VRL_Tr, laminate);
             LoadEdit(variablePart, 150e3);
         }},
        {"a strength", false, [&] {
             LoadEdit(variablePart, 160e3);
             SetItemDoubleVar(35e6, VRS_s2t, strength);
         }},
        {"the criterion", false, [&] {
             SetItemIntVar(VRG_FFuncNUD, CRIT_HOFFMAN, options);
             LoadEdit(variablePart, 150e3);
         }},
        {"a load edit after a run with a criterion that is not a plane one", false, [&] {
             // This run becomes the last complete one, so the load edit after it is the only
             // change the final run sees. The key must still fail, because of the criterion of the
             // run before.
             SetItemIntVar(VRG_FFuncNUD, CRIT_PUCK_2D, options);
             Run(loading);
             LoadEdit(variablePart, 160e3);
         }},
        {"a load edit after a run with a plane criterion again", true, [&] {
             // The count is taken before the edit, so it covers this run and the final one. This
             // run follows a change of criterion and must add 0, the final one adds 1.
             SetItemIntVar(VRG_FFuncNUD, CRIT_TSAI_WU, options);
             Run(loading);
             LoadEdit(variablePart, 150e3);
         }},
        {"the angle", false, [&] { LoadEdit(variablePart, 160e3); }, 10.0},
        {"another loading", false, [&] { LoadEdit(variablePart, 150e3); }, 0.0, true},
        {"the part's temperature", false, [&] { EditWithValue(variablePart, VRD_tt, 40.0); }},
        {"the part's moisture", false, [&] { EditWithValue(constantPart, VRD_mb, 0.5); }},
        {"the part's shear force", false, [&] { EditWithValue(variablePart, VRD_q1, 1e3); }},
        {"a result written", false, [&] {
             SetItemDoubleVar(2.0, VRY_RF, GetCurrentItem(IT_LAYRESRF));
             LoadEdit(variablePart, 150e3);
         }},
        {"a layer result written after the edit", false, [&] {
             LoadEdit(variablePart, 160e3);
             SetItemDoubleVar(1.0, VRY_Am0, ChildrenOf(Stack(laminate)[0], IT_LAYRES).at(0));
         }},
        {"a load part written after the edit", false, [&] {
             // Although f2 is a resultant, it is written here after the part was marked, and that
             // is enough to lose the key.
             LoadEdit(variablePart, 150e3);
             SetItemDoubleVar(-20e3, VRD_f2, variablePart);
         }},
        {"a layout change", false, [&] {
             LoadEdit(variablePart, 160e3);
             ++store_layout::generation;
         }},
        {"a probabilistic run", false, [&] {
             LoadEdit(variablePart, 150e3);
             ProbabilisticRun();
         }},
        {"the switch off", false, [&] {
             LoadEdit(variablePart, 160e3);
             SetLoadOnlyRunsOn(false);
         }},
        {"the switch on again", false, [&] {
             // The switch is already on, as the loop sets it after each case. Setting it again
             // must still make the next run do without the key.
             SetLoadOnlyRunsOn(true);
             LoadEdit(variablePart, 150e3);
         }},
        {"a case saved and read again", false, [&] { SaveAndReopen(); }},
        {"the variable part's resultants in the case read", true, [&] { LoadEdit(variablePart, 155e3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(loading);
        // Read after the reference run, so that whatever that run adds is left out of the
        // difference.
        const int64_t before = LoadOnlyKeyHeldRuns();
        c.edit();
        Run(c.otherLoadingRun ? otherLoading : loading, c.theta);
        EXPECT_EQ(LoadOnlyKeyHeldRuns() - before, c.holds ? 1 : 0);
        SetLoadOnlyRunsOn(true);
    }
}

} // namespace
