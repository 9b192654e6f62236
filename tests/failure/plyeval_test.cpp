// Tests of the ply evaluation and laminate creation: ordering by preference,
// stress loads left out, the need for reference environments, the run with a
// stand-in rule tool, the check before a run, and the removal of generated
// objects by handle.
#include "laminate/laminate_fixture.h"

#include "analysis/analysis.h"
#include "failure/failure.h"
#include "support/messages.h"

#include <cfloat>
#include <string>
#include <vector>

namespace {

int ToolRuns = 0;

// Stands in for the ply evaluation rules: each selected ply gets a preference
// value from its nominal thickness (minus the thickness in mm) and a status.
long long FakePlyEvaluation()
{
    ++ToolRuns;
    for (int i = 0; i < AnalysisSelection.plies->count; ++i) {
        Handle ply = GetHandleArrayElem(AnalysisSelection.plies, i);
        // The double setter takes the value first, while the int setter below takes the variable
        // first. The minus sign makes the value negative and lower for thicker plies: 0.3e-3 gives
        // -0.3 and 0.1e-3 gives -0.1, so the thicker ply sorts ahead.
        SetItemDoubleVar(-1000.0 * GetItemDoubleVar(VRP_t, ply), VRP_PValue, ply);
        SetItemIntVar(VRP_Status, 1, ply);
    }
    return 1;
}

// Stands in for the laminate creation rules: one generated laminate and ply,
// named like the user's objects.
long long FakeLaminateCreation()
{
    ++ToolRuns;
    Handle ply = CreateStoreItem(IT_PLY);
    SetItemStringVar(VRP_Name, ply, "CE");
    SetItemIntVar(VRP_Role, 1, ply);
    Handle laminate = CreateStoreItem(IT_LAMINATE);
    SetItemStringVar(VRL_Name, laminate, "L");
    SetItemIntVar(VRL_Role, 1, laminate);
    // Matches the two objects made above, the ply and the laminate.
    return 2;
}

int PrerequisiteChecks = 0;
// SetUp does not touch this or the check counter. A test that sets it to 0 must put back 1, or
// later tests in the same process would start with failing prerequisites.
int PrerequisitesPass = 1;

// Stands in for the analysis prerequisites of the ply evaluation.
int PassPrerequisites(void*, int kind)
{
    EXPECT_EQ(kind, 48);
    ++PrerequisiteChecks;
    return PrerequisitesPass;
}

class PlyEvalTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        saved = AnalysisSelection;
        savedTools = DesignTools;
        AnalysisSelection = AnalysisSelectionLists{};
        AnalysisSelection.plies = CreateArray(0, SK_HND_TBL);
        AnalysisSelection.loadings = CreateArray(0, SK_HND_TBL);
        AnalysisSelection.laminates = CreateArray(0, SK_HND_TBL);
        DesignTools = {FakePlyEvaluation, FakeLaminateCreation, PassPrerequisites};
        ToolRuns = 0;
        // The design state is not saved like the selection and the tools. It is reset before and
        // after each test instead, because tests write its mode and target directly.
        ResetDesignState();
    }

    void TearDown() override
    {
        // The lists must go before the saved selection is put back, since that assignment
        // overwrites the pointers to them.
        for (Array** cell : {&AnalysisSelection.plies, &AnalysisSelection.loadings, &AnalysisSelection.laminates,
                             &AnalysisSelection.plateLoads})
            DeleteArray(cell);
        AnalysisSelection = saved;
        DesignTools = savedTools;
        ResetDesignState();
        LaminateTest::TearDown();
    }

    static void Select(Array* list, const std::vector<Handle>& items)
    {
        // Starts from an empty list, so a second call replaces the selection instead of extending
        // it. Each item is then written at the current count, which appends it.
        ClearArray(list);
        for (Handle item : items)
            SetHandleArrayElem(list->count, list, item);
    }

    static std::vector<Handle> Selected(const Array* list)
    {
        // Copies the handles in list order, so a comparison checks identity and order together,
        // even for items that share a name.
        std::vector<Handle> items;
        for (int i = 0; i < list->count; ++i)
            items.push_back(GetHandleArrayElem(list, i));
        return items;
    }

    // A reinforced ply (physical class 4) or a core (1) with the thickness.
    static Handle Ply(const char* name, int physical = 4, double t = 0.125e-3)
    {
        Handle ply = MakePly(name);
        SetItemIntVar(VRP_Physical, physical, ply);
        SetItemDoubleVar(t, VRP_t, ply);
        return ply;
    }

    // A loading of the type; with a thermal or moisture value on its constant part.
    static Handle Load(const char* name, int type, double temperature = DBL_MAX, double moisture = DBL_MAX)
    {
        Handle load = CreateStoreItem(IT_LOADING);
        SetItemStringVar(VRD_Name, load, name);
        SetItemIntVar(VRD_Type, type, load);
        // No call here names the load as parent of the part, so keep this creation directly after
        // that of the load.
        Handle part = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, LOAD_PART_CONSTANT, part);
        // DBL_MAX stands for no value. All four variables are cleared first, then the two
        // arguments are written, so the two variables ending in b stay without a value for every
        // load made here.
        for (int var : {VRD_tt, VRD_tb, VRD_mt, VRD_mb})
            SetItemDoubleVar(DBL_MAX, var, part);
        SetItemDoubleVar(temperature, VRD_tt, part);
        SetItemDoubleVar(moisture, VRD_mt, part);
        return load;
    }

    AnalysisSelectionLists saved{};
    DesignToolTable savedTools{};
};

TEST_F(PlyEvalTest, PliesAreOrderedByNegativePreferenceThenKeepTheirOrder)
{
    struct Case {
        const char* what;
        std::vector<double> values;      // in selection order
        std::vector<int> expectedOrder;  // positions of the original selection
    };
    // Negative values come first in ascending order, and the rest follow in selection order. In
    // the first case -2.0 and -1.0 at positions 1 and 2 lead, then 0.5 and 3.0 at 0 and 3. In the
    // second, 1.0 does not pass 2.0 because neither is negative. In the third, -3.0 leads, the two
    // -1.0 keep the order 0, 2, and DBL_MAX ends up last.
    const Case cases[] = {
        {"mixed", {0.5, -2.0, -1.0, 3.0}, {1, 2, 0, 3}},
        {"none negative", {2.0, 1.0}, {0, 1}},
        {"equal negatives keep their order", {-1.0, DBL_MAX, -1.0, -3.0}, {3, 0, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Handle> plies;
        for (double value : c.values) {
            plies.push_back(Ply("P"));
            SetItemDoubleVar(value, VRP_PValue, plies.back());
        }
        Select(AnalysisSelection.plies, plies);

        SortPliesByPreference();

        std::vector<Handle> expected;
        for (int position : c.expectedOrder)
            expected.push_back(plies[position]);
        EXPECT_EQ(Selected(AnalysisSelection.plies), expected);
    }
}

TEST_F(PlyEvalTest, StressLoadsLeaveTheSelectionWithTheirMessage)
{
    Handle first = Load("Nominal", LOAD_NORMALIZED);
    Handle kept = Load("Forces", LOAD_FORCEM);
    Handle last = Load("Stresses", LOAD_NORMALIZED);
    // The loads to drop sit at both ends, so the removal has to cope with the first and the last
    // position and leave the middle one alone.
    Select(AnalysisSelection.loadings, {first, kept, last});
    MessageRecorder recorder;

    EXPECT_EQ(DropStressLoadsFromSelection(nullptr), 2);

    EXPECT_EQ(Selected(AnalysisSelection.loadings), (std::vector<Handle>{kept}));
    EXPECT_EQ(MessageRecorder::Lines(),
              (std::vector<std::string>{"Normalized stresses not applicable: load 'Nominal' is left out",
                                        "Normalized stresses not applicable: load 'Stresses' is left out"}));
}

TEST_F(PlyEvalTest, ReferenceEnvironmentsAreNeededForNonCorePliesUnderThermalOrMoistureLoads)
{
    struct Case {
        const char* what;
        int physical;
        double temperature, moisture;
        int expected;
    };
    // Physical classes 1 and 2 are cores and give 0 even with both values set. Classes 3 and 4
    // need just one of the two values to give 1.
    const Case cases[] = {
        {"reinforced ply, thermal load", 4, 80.0, DBL_MAX, 1},
        {"reinforced ply, moisture load", 3, DBL_MAX, 0.01, 1},
        {"honeycomb core only", 2, 80.0, 0.01, 0},
        {"homogeneous core only", 1, 80.0, 0.01, 0},
        {"no thermal or moisture part", 4, DBL_MAX, DBL_MAX, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Plies and loads of earlier cases are no longer selected. The expected 0 for the cores
        // thus also shows that the reinforced plies made before them do not count.
        Select(AnalysisSelection.plies, {Ply("P", c.physical)});
        Select(AnalysisSelection.loadings, {Load("L", LOAD_FORCEM, c.temperature, c.moisture)});
        EXPECT_EQ(NeedsReferenceEnvironments(), c.expected);
    }
}

TEST_F(PlyEvalTest, ThePlyEvaluationReplacesTheEvaluationItemsAndOrdersThePlies)
{
    Handle thin = Ply("Thin", 4, 0.1e-3);
    Handle thick = Ply("Thick", 4, 0.3e-3);
    // Makes the thin ply current so that the evaluation item created next becomes its child. The
    // 45.0 written to that item marks it as left over from before the run.
    SetCurrentItem(thin);
    CreateStoreItem(IT_PLYEVAL);
    SetDoubleTblVar(VRPE_DoubleTbl1, 0, 45.0);
    Select(AnalysisSelection.plies, {thin, thick});

    RunPlyEvaluation();

    EXPECT_EQ(ToolRuns, 1);
    for (Handle ply : {thin, thick}) {
        // Thin started with one evaluation item and thick with none. Three for both means the old
        // item was replaced, as adding to it would give four for thin.
        EXPECT_EQ(CountChildItemsOfType(ply, IT_PLYEVAL), 3);
        for (Handle child = FirstChild(ply); child != nullptr; child = child->next) {
            if (child->type == IT_PLYEVAL) {
                // An empty table shows that the 45.0 is gone.
                EXPECT_EQ(GetItemTblCount(VRPE_DoubleTbl1, child), 0);
            }
        }
    }
    // preference values -0.1 and -0.3: the thick ply first
    EXPECT_EQ(Selected(AnalysisSelection.plies), (std::vector<Handle>{thick, thin}));
}

TEST_F(PlyEvalTest, TheCheckBeforeARunAsksForLoadsOfAPlateAndRunsThePlyEvaluation)
{
    Handle ply = Ply("P");
    // With a reference temperature present, the hot load does not stop the run.
    SetItemDoubleVar(20.0, VRP_Tr, ply);
    Handle spec = CreateStoreItem(IT_DESSPEC);
    // The target is set to 1 both in this item and in the design state below, and an accepted
    // question must bring both back to 0.
    SetItemIntVar(VRDS_Target, 1, spec);
    Select(AnalysisSelection.plies, {ply});
    Select(AnalysisSelection.loadings, {Load("Hot", LOAD_FORCEM, 80.0), Load("Nominal", LOAD_NORMALIZED)});
    DesignState.mode = DESIGN_MODE_PLY_EVALUATION;
    DesignState.target = 1;
    MessageRecorder recorder;

    // Declining ends the check with 0, leaves the target as it was and runs no tool.
    AppSetScriptedAnswers({"no"});
    EXPECT_EQ(CheckDesignToolRun(nullptr, 111), 0);
    EXPECT_EQ(DesignState.target, 1);
    EXPECT_EQ(ToolRuns, 0);

    AppSetScriptedAnswers({"yes"});
    EXPECT_EQ(CheckDesignToolRun(nullptr, 111), 1);
    EXPECT_EQ(DesignState.target, 0);
    EXPECT_EQ(GetItemIntVar(spec, VRDS_Target), 0);
    EXPECT_EQ(ToolRuns, 1);
    // Of the two selected loads only the hot one remains, as the normalized one was dropped on the
    // way to the run.
    EXPECT_EQ(AnalysisSelection.loadings->count, 1);
    EXPECT_EQ(CountChildItemsOfType(ply, IT_PLYEVAL), 3);

    // This id passes the check without running a tool, and the three evaluation items of the ply
    // are gone afterwards.
    EXPECT_EQ(CheckDesignToolRun(nullptr, 149), 1);
    EXPECT_EQ(ToolRuns, 1);
    EXPECT_EQ(CountChildItemsOfType(ply, IT_PLYEVAL), 0);

    // A failing prerequisite stops the run before anything changes.
    PrerequisitesPass = 0;
    // The accepted and declined calls above may have raised the counter, so it restarts here to
    // count the last call alone.
    PrerequisiteChecks = 0;
    EXPECT_EQ(CheckDesignToolRun(nullptr, 111), 0);
    // Restored before the remaining checks. The call above uses EXPECT, which continues after a
    // failure, so this line is still reached; an ASSERT there could skip it.
    PrerequisitesPass = 1;
    EXPECT_EQ(PrerequisiteChecks, 1);
    EXPECT_EQ(ToolRuns, 1);
}

TEST_F(PlyEvalTest, AMissingReferenceTemperatureStopsThePlyEvaluation)
{
    Handle ply = Ply("NoReference");
    // The thermal load makes the reference temperature necessary, and DBL_MAX marks it as not
    // given. The message then names the ply.
    SetItemDoubleVar(DBL_MAX, VRP_Tr, ply);
    Select(AnalysisSelection.plies, {ply});
    Select(AnalysisSelection.loadings, {Load("Hot", LOAD_FORCEM, 80.0)});
    DesignState.mode = DESIGN_MODE_PLY_EVALUATION;
    MessageRecorder recorder;

    EXPECT_EQ(CheckDesignToolRun(nullptr, 111), 0);

    EXPECT_EQ(ToolRuns, 0);
    EXPECT_EQ(MessageRecorder::Lines(), (std::vector<std::string>{"A value is needed: NoReference"}));
}

TEST_F(PlyEvalTest, GeneratedObjectsAreDeletedByHandleAndUserObjectsOfTheSameNameSurvive)
{
    Handle userPly = Ply("CE");
    Handle userLaminate = MakeLaminate("L");
    Select(AnalysisSelection.plies, {userPly});

    RunLaminateCreation(userPly);
    // Must hold before going on, because the next line takes the second laminate as the generated
    // one.
    ASSERT_EQ(GetItemCount(IT_LAMINATE), 2);
    Handle generated = GetNthItem(1, IT_LAMINATE);
    // Selecting the generated laminate checks that the second run also takes the handle of a
    // deleted object out of the selection.
    Select(AnalysisSelection.laminates, {userLaminate, generated});

    RunLaminateCreation(userPly);

    EXPECT_EQ(ToolRuns, 2);
    // The second run first removes the laminate and ply of the first run, then makes a new pair.
    // Without the removal there would be three of each.
    EXPECT_EQ(GetItemCount(IT_LAMINATE), 2);
    EXPECT_EQ(GetItemCount(IT_PLY), 2);
    EXPECT_EQ(GetNthItem(0, IT_LAMINATE), userLaminate);
    EXPECT_EQ(GetNthItem(0, IT_PLY), userPly);
    EXPECT_EQ(Selected(AnalysisSelection.laminates), (std::vector<Handle>{userLaminate}));
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.plies, 0), userPly);

    // One laminate and one ply from the second run.
    EXPECT_EQ(DeleteCreatedDesignObjects(), 2);
    EXPECT_EQ(GetItemCount(IT_LAMINATE), 1);
    EXPECT_EQ(GetItemCount(IT_PLY), 1);
    EXPECT_STREQ(GetItemStringVar(VRL_Name, GetNthItem(0, IT_LAMINATE)), "L");
}

TEST_F(PlyEvalTest, TheRepresentativeLaminateTexts)
{
    // Angles of 0 and 90 carry no plus-minus sign, others do, and 30.4 is shown as whole degrees.
    // DBL_MAX becomes a dash.
    const std::pair<double, const char*> captions[] = {
        {45.0, "p_(±45°) ="}, {0.0, "p_(0°) ="}, {90.0, "p_(90°) ="}, {30.4, "p_(±30°) ="}, {DBL_MAX, "p_(-°) ="}};
    for (const auto& [angle, text] : captions)
        EXPECT_EQ(PlyEvaluationAngleCaption(angle), text) << angle;
    // Shares are padded to three digits so that the percent signs line up, while a missing value
    // gives a bare dash without padding.
    const std::pair<double, const char*> shares[] = {{0.25, " 25%"}, {1.0, "100%"}, {0.0, "  0%"}, {DBL_MAX, "-"}};
    for (const auto& [share, text] : shares)
        EXPECT_EQ(PlyEvaluationShareText(share), text) << share;
}

} // namespace
