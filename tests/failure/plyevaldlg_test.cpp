// The ply evaluation and laminate creation driven headless: the reference
// environment dialog, the ply evaluation with the shipped rules, the laminate
// creation dialog, and the laminate evaluation report of three laminates
// checked against the classical laminate theory by hand.
#include "analysis/spec_fixture.h"

#include "batch/batch.h"
#include "failure/failure.h"
#include "rules/rules.h"
#include "support/failuresetup.h"
#include "support/scratch.h"

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs the design tools through their dialogs in one process, with no user at the screen. A
// fixture opens the tool dialog, writes a criterion into the shared DesignState and swaps entries
// of the global DesignTools table. The tests then call CheckDesignToolRun or click OK, and answer
// any modal page through handlers queued beforehand with DriveModals. Results are read back from
// the items in the store, from the recorded messages and from report files in a scratch folder.
// DesignState, DesignTools, AnalysisSelection and RunMode are process-wide, so each test depends
// on SetUp and TearDown putting them back.
const std::string RuleFolder = KORVAN_TEST_DATA_DIR "/../../data/rules";
const std::string MacroFolder = KORVAN_TEST_DATA_DIR "/../../data/macros";

// Gives the rule folder at index 0 and nothing at any other index, so the lookup sees exactly one
// folder.
std::optional<std::string> ShippedRules(int index)
{
    return index == 0 ? std::optional<std::string>(RuleFolder) : std::nullopt;
}

// Kept at file scope because the tool entry is a plain function without arguments. SetUp zeroes
// it, since tests in one process share it.
int ToolRuns = 0;

// Stands in for the real evaluation. A changed count tells a test that the run got past its checks
// and questions, without needing the rules.
long long CountedPlyEvaluation()
{
    ++ToolRuns;
    return 0;
}

// Accepts every tool, so the outcome of a run depends on the step under test and not on the
// prerequisite check.
int PassPrerequisites(void*, int)
{
    return 1;
}

class PlyEvalDialogTest : public SpecDialogTest {
protected:
    void SetUp() override
    {
        SpecDialogTest::SetUp();
        RegisterDesignDialogTemplates();
        ResetDesignState();
        // The copy must be taken before the next line overwrites an entry, or TearDown would put
        // the stub back as if it were the original.
        savedTools = DesignTools;
        DesignTools.prerequisites = PassPrerequisites;
        ToolRuns = 0;
    }
    void TearDown() override
    {
        // A closed code of 0 means the dialog is still open. It is closed first, while the tool
        // table and the design state it works with are still in place.
        if (Opened() != nullptr && AppGetClosedCode(Opened()) == 0)
            AppDispatchMessage(AnyWidget(Opened()), MSG_CLOSE, 0);
        Opened() = nullptr;
        DesignTools = savedTools;
        SetClipsPathSource(nullptr);
        // The forced file lies in a scratch folder local to the test, so the path must not carry
        // over to a later test.
        ForcedMacroOutputFile.clear();
        DeleteArray(&AnalysisSelection.plateLoads);
        ResetDesignState();
        SpecDialogTest::TearDown();
    }

    // The ply evaluation dialog on the selection with a criterion on E_x.
    void OpenPlyEvaluation()
    {
        // The same template and procedure serve both evaluations. The last argument picks which:
        // 2026 here for plies, 2025 in the laminate test.
        Open<DesignToolDlgProc>("DSPLAMEVALDLG", 2026);
        DesignState.criteria[0][0].selected = 1;
        DesignState.criteria[0][0].constraintLower = 1e9;
        // Written after the criterion fields are set, so that the specification includes them.
        DesignSpecWrite();
    }

    // Physical type 1 is a core ply; the tests use 4 for a non-core one. Mind the argument order:
    // the integer setter takes variable, value, item, but the double setter takes value, variable,
    // item.
    static Handle Ply(const char* name, int physical, const PlyConstants& k, double density)
    {
        Handle ply = MakePly(name, k);
        SetItemIntVar(VRP_Physical, physical, ply);
        SetItemDoubleVar(density, VRP_rho, ply);
        return ply;
    }

    // Takes the page as an argument because a modal handler clicks in a page other than Opened().
    static void PageClick(kvDialog* page, int id) { AppDispatchMessage(AnyWidget(page), id, EV_CLICKED); }

    static std::vector<double> Table(Handle item, int var)
    {
        std::vector<double> values;
        for (int i = 0; i < GetItemTblCount(var, item); ++i)
            values.push_back(GetItemDoubleTblVar(var, item, i));
        return values;
    }

    // Returns null when the ply has no evaluation, so callers check that before reading a table
    // from it. The type test skips children of other kinds.
    static Handle FirstEvaluation(Handle ply)
    {
        for (Handle child = FirstChild(ply); child != nullptr; child = child->next)
            if (child->type == IT_PLYEVAL)
                return child;
        return nullptr;
    }

    DesignToolTable savedTools{};
};

// The reference environments are asked for only when a non-core ply meets a
// thermal load; OK refuses while the temperature is missing and focuses its
// field; the moisture of a ply shown becomes 0.
TEST_F(PlyEvalDialogTest, TheReferenceEnvironmentsAreAskedForOnlyWhenNeeded)
{
    DesignTools.plyEvaluation = CountedPlyEvaluation;
    // DBL_MAX marks a value as undefined. Both reference values are missing from the start, so the
    // first run shows that missing values alone raise no question.
    SetItemDoubleVar(DBL_MAX, VRP_Tr, plyA);
    SetItemDoubleVar(DBL_MAX, VRP_mr, plyA);
    OpenPlyEvaluation();
    Select(&AnalysisSelection.loadings, {loading});
    // The mode set by the fixture is kept for the batch part at the end of this test.
    const int savedRunMode = RunMode;
    RunMode = 0; // a person answers
    int shown = 0;
    DriveModals({[&shown](kvDialog*) { ++shown; }});
    EXPECT_EQ(CheckDesignToolRun(Opened(), DLG_OK), 1) << "no thermal load: no question";
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(ToolRuns, 1);

    // This thermal load on the constant part is the one change since the run above, and it makes
    // the missing temperature matter.
    SetItemDoubleVar(80.0, VRD_tt, constantPart);
    std::string refusal;
    DriveModals({[this, &refusal](kvDialog* page) {
        EXPECT_EQ(AppGetWindowTitle(AnyWidget(page)), "Reference enviroments of plies");
        AppDeliverPostedMessages();
        EXPECT_EQ(DlgGetListStrings(AppGetControl(page, 106)), std::vector<std::string>{"A"});
        EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(page, 123))) << "no moisture load";
        EXPECT_EQ(GetItemDoubleVar(VRP_mr, plyA), 0.0) << "shown: undefined moisture becomes 0";
        // The refusal text goes to stderr, so the capture encloses just the click that causes it.
        testing::internal::CaptureStderr();
        PageClick(page, DLG_OK);
        refusal = testing::internal::GetCapturedStderr();
        // End code 0 shows that the refused OK left the page open, so the same handler can go on
        // to fill in the field.
        EXPECT_EQ(AppGetEndCode(page), 0);
        EXPECT_TRUE(Focused(page, 121));
        AppEdit_SetText("20", AppGetControl(page, 121));
        // Setting the text by code moves no focus, so the focus-out event is sent by hand, as if
        // the user had left the field before pressing OK.
        AppDispatchMessage(AnyWidget(page), 121, EV_EDIT_FOCUS_OUT);
        PageClick(page, DLG_OK);
    }});
    EXPECT_EQ(CheckDesignToolRun(Opened(), DLG_OK), 1);
    EXPECT_NE(refusal.find(Txi(TXI_GEN_VALUE_NEEDED)), std::string::npos) << refusal;
    EXPECT_NEAR(GetItemDoubleVar(VRP_Tr, plyA), 20.0, 1e-9);
    EXPECT_EQ(ToolRuns, 2);

    // Cancelled: the run stops.
    SetItemDoubleVar(DBL_MAX, VRP_Tr, plyA);
    // The previous run stored 20 in the ply. The temperature was made undefined again above,
    // otherwise there would be nothing to ask or cancel.
    DriveModals({[](kvDialog* page) { PageClick(page, DLG_CANCEL); }});
    EXPECT_EQ(CheckDesignToolRun(Opened(), DLG_OK), 0);
    EXPECT_EQ(ToolRuns, 2);

    // Only a core ply: no question.
    SetItemIntVar(VRP_Physical, 1, plyA);
    shown = 0;
    // The temperature is still undefined here, so only the core type can suppress the question.
    // Should the page appear after all, the handler cancels it and the checks fail instead of the
    // page staying open.
    DriveModals({[&shown](kvDialog* page) {
        ++shown;
        PageClick(page, DLG_CANCEL);
    }});
    EXPECT_EQ(CheckDesignToolRun(Opened(), DLG_OK), 1);
    EXPECT_EQ(shown, 0);

    // A batch run asks nobody: the missing value stops it with its message.
    RunMode = savedRunMode;
    // Back to a non-core type, so the missing temperature counts again.
    SetItemIntVar(VRP_Physical, 4, plyA);
    RecordedMessages().clear();
    EXPECT_EQ(CheckDesignToolRun(Opened(), DLG_OK), 0);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{Txi(TXI_GEN_VALUE_NEEDED) + ": A"});
}

// The shipped rules rate the plies by specific stiffness, order them, leave
// the representative laminate, and the creation dialog shows it, creates the
// laminate of the chosen ply and removes exactly that one on Close.
TEST_F(PlyEvalDialogTest, ThePlyEvaluationAndTheLaminateCreationWithTheShippedRules)
{
    ASSERT_EQ(CreateClipsEnvironment(), 0);
    SetClipsPathSource(ShippedRules);
    // Stiffness 40e9 with density 2000 gives a clearly lower specific stiffness than the carbon
    // ply, so the ranking is unambiguous.
    const PlyConstants glass = {40e9, 8e9, 4e9, 0.25, 0.25e-3};
    Handle carbon = Ply("C", 4, CarbonEpoxy, 1600.0);
    Handle fibreGlass = Ply("G", 4, glass, 2000.0);
    Handle core = Ply("Foam", 1, glass, 100.0);
    for (Handle ply : {carbon, fibreGlass}) {
        SetItemIntVar(VRP_Mechanical, 4, ply);
        AddCarbonStrengthSets(ply);
    }
    // Selected out of order on purpose: the expected result is carbon, glass, core, which the
    // input order could not produce by itself.
    Select(&AnalysisSelection.plies, {fibreGlass, core, carbon});
    Handle stressLoad = CreateStoreItem(IT_LOADING);
    SetItemStringVar(VRD_Name, stressLoad, "Normalized");
    SetItemIntVar(VRD_Type, LOAD_NORMALIZED, stressLoad);
    OpenPlyEvaluation();
    Select(&AnalysisSelection.loadings, {stressLoad, loading});
    RecordedMessages().clear();

    ASSERT_EQ(CheckDesignToolRun(Opened(), DLG_OK), 1);

    EXPECT_EQ(MessageRecorder::Lines(),
              std::vector<std::string>{FormatTxiText(TXI_LOAD_NOT_APPLIC, "Normalized stresses not applicable",
                                                     "Normalized")});
    // The normalized loading is dropped from the selection with one message, and the run goes on
    // with the remaining one.
    EXPECT_EQ(AnalysisSelection.loadings->count, 1);
    // E_1 / rho relative to the best: carbon 181e9/1600, glass 40e9/2000.
    const double glassShare = (40e9 / 2000.0) / (181e9 / 1600.0);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_PValue, carbon), -1.0);
    EXPECT_NEAR(GetItemDoubleVar(VRP_PValue, fibreGlass), -glassShare, 1e-12);
    EXPECT_EQ(GetItemDoubleVar(VRP_PValue, core), 0.0);
    EXPECT_EQ(GetItemIntVar(carbon, VRP_Status), 1);
    EXPECT_EQ(GetItemIntVar(core, VRP_Status), 0);
    EXPECT_EQ(AnalysisSelection.plies->count, 3);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.plies, 0), carbon);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.plies, 1), fibreGlass);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.plies, 2), core);
    ASSERT_NE(FirstEvaluation(carbon), nullptr);
    EXPECT_EQ(CountChildItemsOfType(carbon, IT_PLYEVAL), 3);
    // Three angles followed by their three shares. The 45 entry covers both signs, hence 0.5: in
    // [0/45/-45/90]s four of the eight layers are at 45 or -45.
    EXPECT_EQ(Table(FirstEvaluation(carbon), VRPE_DoubleTbl1), (std::vector<double>{0, 45, 90, 0.25, 0.5, 0.25}));
    // Total thickness of the representative laminate: eight layers of 0.125e-3 make 1e-3.
    EXPECT_DOUBLE_EQ(Table(FirstEvaluation(carbon), VRPE_DoubleTbl2).at(0), 8 * 0.125e-3);

    // A laminate of the user with the name the creation gives stays.
    Handle users = MakeLaminate("C [0/45/-45/90]s");
    // Counted after the user's laminate exists, so the count on Close must return to a number that
    // still includes it.
    const int laminatesBefore = GetItemCount(IT_LAMINATE);
    DesignTools.laminateCreation = RunLaminateCreationTool;
    AddMacro(48, 1, "Laminate creation", MacroFolder + "/lamdes_create.kmf");
    ScratchFolder folder;
    ForcedMacroOutputFile = folder.path() + "/creation.txt";
    DriveModals({[&](kvDialog* page) {
        EXPECT_EQ(DlgGetListStrings(AppGetControl(page, 106)), (std::vector<std::string>{"C", "G"}));
        const std::pair<int, const char*> labels[] = {
            {381, "p_(0°) ="}, {728, "p_(90°) ="}, {732, "p_(±45°) ="}, {658, " 25%"}, {659, " 25%"},
            {660, " 50%"}, {662, "0.00"}, {655, "-"}};
        for (const auto& [id, text] : labels)
            EXPECT_EQ(AppGetText(AppGetControl(page, id)), text) << id;
        // The dialog starts with an empty selection of its own. OK puts the chosen ply there, and
        // the three plies selected before are back once the dialog ends.
        EXPECT_EQ(AnalysisSelection.plies->count, 0) << "the dialog's own selection";
        // OK creates the laminate but leaves the page open, so Close (149) has to follow; that is
        // also the code the dialog run returns.
        PageClick(page, DLG_OK);
        EXPECT_EQ(GetItemCount(IT_LAMINATE), laminatesBefore + 1);
        EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.plies, 0), carbon);
        PageClick(page, 149);
    }});
    EXPECT_EQ(AppRunDialog(Opened(), "LAMCPLYEVALDLG", LaminateCreationDlgProc, 0), 149);
    EXPECT_EQ(GetItemCount(IT_LAMINATE), laminatesBefore);
    // Two laminates shared this name while the page was open. Comparing handles proves that the
    // created one went and the user's stayed, which the count alone cannot show.
    EXPECT_EQ(FindItemByTypeName(IT_LAMINATE, "C [0/45/-45/90]s"), users);
    EXPECT_EQ(AnalysisSelection.plies->count, 3);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.plies, 0), carbon);
    std::ifstream report(ForcedMacroOutputFile);
    std::stringstream text;
    text << report.rdbuf();
    EXPECT_NE(text.str().find("C [0/45/-45/90]s"), std::string::npos)
        << text.str() << ::testing::PrintToString(MessageRecorder::Lines());
}

// Three laminates rated against a constraint on E_x and an objective to
// minimise m_A: the report lists each with its verdicts and score; the
// values match the laminate theory worked by hand.
TEST_F(PlyEvalDialogTest, TheLaminateEvaluationReportRatesEachLaminate)
{
    ASSERT_EQ(CreateClipsEnvironment(), 0);
    SetClipsPathSource(ShippedRules);
    const PlyConstants k = {140e9, 10e9, 5e9, 0.3, 0.125e-3};
    const double rho = 1500.0;
    Ply("T", 4, k, rho);
    Handle ply = FindItemByTypeName(IT_PLY, "T");
    SetItemIntVar(VRP_Mechanical, 4, ply);
    AddCarbonStrengthSets(ply);
    // Layer gets no laminate handle, so its calls must stay between MakeLaminate and the closing
    // Mark to land in the right laminate.
    auto laminateOf = [](const char* name, std::initializer_list<double> angles) {
        Handle item = MakeLaminate(name);
        for (double angle : angles)
            Layer("T", angle);
        Mark(MOD_STOP);
        return item;
    };
    // Two, four and eight layers give different masses per area: 0.375, 0.75 and 1.5.
    Handle zero = laminateOf("Zero", {0, 0});
    Handle cross = laminateOf("Cross", {0, 90, 90, 0});
    Handle ninety = laminateOf("Ninety", {90, 90, 90, 90, 90, 90, 90, 90});
    Select(&AnalysisSelection.laminates, {zero, cross, ninety});
    Open<DesignToolDlgProc>("DSPLAMEVALDLG", 2025);
    // The lower bound is 84e9. Zero reaches 140e9, Cross about 75.4e9 and Ninety 10e9, so only the
    // first meets it.
    DesignState.criteria[0][0] = {1, 0.6 * k.E1, DBL_MAX, DBL_MAX, DBL_MAX, 0, 1.0, {}};
    // No bounds, only the objective: the value 2 asks for the minimum, so m_A affects the score
    // and not the status.
    DesignState.criteria[3][1] = {1, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, 2, 1.0, {}};
    DesignSpecWrite();
    AddMacro(47, 1, "Laminate evaluation", MacroFolder + "/lamdes_eval.kmf");
    // Filled after AddMacro, so that the list can offer the macro just added.
    FillDesignResultMacroCombo(Opened(), 1);
    ScratchFolder folder;
    ForcedMacroOutputFile = folder.path() + "/evaluation.txt";
    RecordedMessages().clear();

    Click(DLG_OK);

    // Hand values: Q = E / (1 - nu12 nu21); the cross-ply's A11 = A22 =
    // (Q11 + Q22) h / 2, A12 = Q12 h, E_x = (A11 A22 - A12^2) / (A22 h).
    const double nu21 = k.nu12 * k.E2 / k.E1;
    const double Q11 = k.E1 / (1 - k.nu12 * nu21);
    const double Q22 = k.E2 / (1 - k.nu12 * nu21);
    const double Q12 = k.nu12 * k.E2 / (1 - k.nu12 * nu21);
    // With A11 = A22 = mean h and A12 = Q12 h, the formula above reduces to mean - Q12^2 / mean,
    // the form used in the table below.
    const double mean = (Q11 + Q22) / 2;
    // The score runs linearly from the heaviest laminate (0) to the lightest (1). In layers, Cross
    // gets (8 - 4) / (8 - 2) = 2/3, even though it misses the constraint.
    const struct {
        Handle laminate;
        double E_x, m_A, score;
        const char* verdict;
        int status;
    } expected[] = {
        {zero, k.E1, 2 * rho * k.t, 1.0, "met", 1},
        {cross, mean - Q12 * Q12 / mean, 4 * rho * k.t, (8.0 - 4.0) / 6.0, "not met", 0},
        {ninety, k.E2, 8 * rho * k.t, 0.0, "not met", 0},
    };
    std::ifstream report(ForcedMacroOutputFile);
    std::stringstream file;
    file << report.rdbuf();
    const std::string text = file.str();
    for (const auto& e : expected) {
        const char* name = GetItemStringVar(VRL_Name, e.laminate);
        SCOPED_TRACE(name);
        const std::vector<double> values = Table(e.laminate, VRL_DoubleTbl);
        // One value per active criterion. The assertion stops the test before the indexing below
        // could run past a short table.
        ASSERT_EQ(values.size(), 2u) << ::testing::PrintToString(MessageRecorder::Lines());
        // The tolerance is relative because moduli are around 1e10 to 1e11, where a fixed tiny one
        // would fail on rounding.
        EXPECT_NEAR(values[0], e.E_x, 1e-9 * e.E_x);
        EXPECT_NEAR(values[1], e.m_A, 1e-12);
        EXPECT_NEAR(GetItemDoubleVar(VRL_PValue, e.laminate), e.score, 1e-12);
        EXPECT_EQ(GetItemIntVar(e.laminate, VRL_Status), e.status);
        EXPECT_STREQ(GetItemStrTblVar(VRL_StrTbl, e.laminate, 0), "E_x");
        // The string table holds two entries per criterion, a name and a verdict, so index 3 is
        // the verdict for m_A.
        EXPECT_STREQ(GetItemStrTblVar(VRL_StrTbl, e.laminate, 1), e.verdict);
        EXPECT_STREQ(GetItemStrTblVar(VRL_StrTbl, e.laminate, 3), "objective");
        EXPECT_NE(text.find(std::string("Laminate ") + name), std::string::npos);
    }
    EXPECT_NE(text.find("not met"), std::string::npos) << text;
    EXPECT_TRUE(MessageRecorder::Lines().empty());

    // A batch file writes the same report without a window.
    ForcedMacroOutputFile.clear();
    // The forced file name was cleared above, so the path given in the batch line decides where
    // the report goes.
    const std::string batchReport = folder.path() + "/batch.txt";
    // The working folder belongs to the whole process, so it is saved here and restored before the
    // test ends.
    const std::filesystem::path cwd = std::filesystem::current_path();
    AppSetResource("WorkBatchPath", folder.path().c_str());
    AppChangeDir(folder.path().c_str());
    std::istringstream batch("initanalysis laminate_evaluation\ndo \"Laminate evaluation\" " + batchReport + "\n");
    // Both calls read from the same stream, so the second goes on with the line that runs the
    // macro.
    EXPECT_EQ(RunBatchLine(batch, 1), 1);
    EXPECT_EQ(RunBatchLine(batch, 2), 1);
    CloseBatchLog();
    AppChangeDir(cwd.c_str());
    std::ifstream batchFile(batchReport);
    std::stringstream batchText;
    batchText << batchFile.rdbuf();
    // Selection and criteria are unchanged since the dialog run, so the two reports must agree
    // character for character.
    EXPECT_EQ(batchText.str(), text);
}

} // namespace
