// Tests of the rule functions that reach the case: the function table, store
// access with its handle checks, laminate computations against the same C++
// calls, the design-tool launchers and selection facts, rule-built dialogs
// (headless), and the structure runners with recording drivers.
#include "laminate/laminate_fixture.h"
#include "macro/macro_support.h"
#include "rules/script_support.h"

#include "analysis/analysis.h"
#include "casefile/casefile.h"
#include "elmer/elmer.h"
#include "fes/fes.h"
#include "gui/app.h"
#include "macro/macro.h"
#include "rules/rules.h"
#include "startup/startup.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <cfloat>
#include <set>

namespace {

// Feeds small command batches to the rule engine and compares what they store, print or refuse
// with the C++ side. Run writes its text to a scratch file and executes it, Print wraps one
// expression in a print command and returns the last captured line, and CapturedContaining looks
// for warnings. Engine, captured lines, rule folders and AnalysisSelection are shared by the whole
// process, so set-up and tear-down clear them. A test that needs rule files writes them into
// folder_ before the call that loads them, because a loaded name is not read again until the
// engine is cleared.
class RuleFunctionTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        ClearClipsEnvironment();
        CapturedLines().clear();
        TestFolders() = {folder_.path()};
    }

    void TearDown() override
    {
        ClearClipsEnvironment();
        TestFolders().clear();
        // The selection arrays hold handles of this test's items; left in place they would hand
        // them to the next test.
        for (Array** cell : {&AnalysisSelection.laminates, &AnalysisSelection.plies, &AnalysisSelection.loadings})
            DeleteArray(cell);
        LaminateTest::TearDown();
    }

    // A result of 1 means the batch ran, not that each function accepted its arguments: refused
    // calls only leave a warning in the captured lines. The ASSERT returns from Run alone, so the
    // calling test goes on after a failure.
    void Run(const std::string& text)
    {
        std::string reason;
        ASSERT_EQ(RunClipsBatchFile(scratch_.Write("batch.kvb", text).c_str(), reason), 1) << reason;
    }

    // The printed value of a rule expression.
    std::string Print(const std::string& expression)
    {
        // Earlier output is dropped here, so a warning has to be checked before the next Print.
        // Taking the last line skips warnings that the expression itself causes before its value
        // is printed.
        CapturedLines().clear();
        Run("(printout t " + expression + " crlf)\n");
        return CapturedLines().empty() ? std::string("<none>") : CapturedLines().back();
    }

    bool CapturedContaining(const std::string& text) const
    {
        return std::any_of(CapturedLines().begin(), CapturedLines().end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    // Only folder_ is on the engine's search path; scratch_ holds the batch text, which is run by
    // its full path.
    ScratchFolder folder_;
    ScratchFolder scratch_;
};

TEST_F(RuleFunctionTest, TheTableDefinesIts142NamesOnceEvenWhenRegisteredTwice)
{
    const std::vector<std::string> names = ClipsFunctionNames();
    ASSERT_EQ(names.size(), 142u);
    // A repeated name would leave the vector at 142 but make the set smaller.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 142u);
    // This count includes the engine's built-in functions, so it is compared with itself before
    // and after the second registration instead of with 142.
    const std::string before = Print("(length$ (get-function-list))");
    RegisterClipsFunctions();
    EXPECT_EQ(Print("(length$ (get-function-list))"), before);
    // member$ gives a position or FALSE, and the engine's "if" takes any value but FALSE as true.
    for (const std::string& name : names)
        EXPECT_EQ(Print("(if (member$ " + name + " (get-function-list)) then yes else no)"), "yes") << name;
}

TEST_F(RuleFunctionTest, RulesReadAndWriteVariablesTablesAndTheDoubleStore)
{
    Handle laminate = MakeLaminate("Skin");
    Run("(set-str-var " + std::to_string(VRL_Name) + " \"Wing skin\")\n"
        "(set-double-var " + std::to_string(VRL_PricePerUnit) + " 12)\n"
        "(set-infinity " + std::to_string(VRL_h) + ")\n"
        "(store-double 2.5 1 2)\n");
    // The rule calls name no item: they write to the current laminate, which is the one just made.
    EXPECT_STREQ(GetItemStringVar(VRL_Name, laminate), "Wing skin");
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRL_PricePerUnit, laminate), 12.0);
    EXPECT_EQ(GetItemDoubleVar(VRL_h, laminate), DBL_INF);
    // The rule gives the indices as 1 2 and the C++ call as 2, 1; both mean the same cell.
    EXPECT_DOUBLE_EQ(MacroRecallDouble(2, 1), 2.5);
    EXPECT_EQ(Print("(get-str-var " + std::to_string(VRL_Name) + ")"), "Wing skin");
    EXPECT_EQ(Print("(get-var-name " + std::to_string(VRL_Name) + ")"), "VRL_Name");
    // Infinity is a finite number just below the undefined mark, 0.99 times it, so the two can be
    // told apart by comparison.
    EXPECT_EQ(Print("(= (get-infinity) (* 0.99 (get-undefined)))"), "TRUE");
    FreeDoubleStore();
}

// update-layer-chain2 rebuilds with the density rule for the areal mass, for
// its own call only: a layer half as thick as its ply adds rho * t, where the
// ordinary rebuild adds the ply's whole areal mass.
TEST_F(RuleFunctionTest, LayerChainTwoTakesTheDensityRuleForItsCallOnly)
{
    Handle ply = MakePly("P");
    SetItemDoubleVar(0.2, VRP_m_A, ply);
    SetItemDoubleVar(1600.0, VRP_rho, ply);
    Handle laminate = MakeLaminate("L");
    // For a full layer both rules agree, as 1600 * 0.000125 is the ply's own 0.2. Half the
    // thickness separates them: the density rule gives 1600 * 0.0000625 = 0.1, the ordinary one
    // still 0.2. The third call below repeats the first to show that the rule was switched back.
    Layer("P", 0.0, CarbonEpoxy.t / 2);
    for (auto [call, arealMass] : {std::pair{"update-layer-chain", 0.2}, {"update-layer-chain2", 0.1},
                                   {"update-layer-chain", 0.2}}) {
        Run(std::string("(") + call + " 1)\n");
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRL_m_A, laminate), arealMass) << call;
    }
}

TEST_F(RuleFunctionTest, RulesCreateFindSelectAndDeleteItems)
{
    MakeLaminate("A");
    MakeLaminate("B");
    MakeLaminate("C");
    // The empty name starts an empty selection, each known name is appended in call order, and the
    // unknown one adds nothing, which leaves C, A.
    Run("(set-laminates \"\")\n(set-laminates \"C\")\n(set-laminates \"A\")\n(set-laminates \"missing\")\n");
    ASSERT_NE(AnalysisSelection.laminates, nullptr);
    ASSERT_EQ(AnalysisSelection.laminates->count, 2);
    EXPECT_STREQ(GetItemStringVar(VRL_Name, GetHandleArrayElem(AnalysisSelection.laminates, 0)), "C");
    // Positions in the selection count from 1, so that 0 can mean "not selected". The index in the
    // store, checked two lines below, counts from 0: B is the second laminate and gives 1.
    EXPECT_EQ(Print("(get-sel-index-of-item 15 \"A\")"), "2");
    EXPECT_EQ(Print("(get-sel-index-of-item 15 \"B\")"), "0");
    EXPECT_EQ(Print("(get-index-of-item 15 \"B\")"), "1");

    // The ascending sort by name rewrites the selection in name order.
    Run("(array-sort 15 " + std::to_string(VRL_Name) + " 1)\n");
    EXPECT_STREQ(GetItemStringVar(VRL_Name, GetHandleArrayElem(AnalysisSelection.laminates, 0)), "A");

    // A new ply gets its nominal environment; its handle deletes it again.
    Run("(defglobal ?*ply* = (new-item 13))\n"
        "(set-str-var " + std::to_string(VRP_Name) + " \"Fresh\")\n");
    // The new item became the current ply, which is why set-str-var named it without a handle.
    Handle ply = GetCurrentItem(IT_PLY);
    ASSERT_NE(ply, nullptr);
    ASSERT_NE(FirstChild(ply), nullptr);
    EXPECT_EQ(FirstChild(ply)->type, IT_PLYENVIRON);
    EXPECT_EQ(Print("(get-item-string-var ?*ply* " + std::to_string(VRP_Name) + ")"), "Fresh");
    Run("(delete-object-instance ?*ply*)\n");
    EXPECT_EQ(GetItemCount(IT_PLY), 0);
    Run("(delete-item 15 \"B\")\n");
    EXPECT_EQ(GetItemCount(IT_LAMINATE), 2);
}

// A freed item, a null address and an item of the wrong type are refused with
// a warning and the neutral value; nothing is read from them.
TEST_F(RuleFunctionTest, StaleAndForeignHandlesAreRefused)
{
    Handle laminate = MakeLaminate("Kept");
    // The global keeps the address after the item is freed, and it survives from one batch to the
    // next, so the later calls really pass a stale handle.
    Run("(defglobal ?*gone* = (new-item 13))\n(delete-object-instance ?*gone*)\n");
    CapturedLines().clear();
    Run("(delete-object-instance ?*gone*)\n");
    EXPECT_TRUE(CapturedContaining("delete-object-instance: argument 1 is not a live item"));
    EXPECT_EQ(Print("(get-item-string-var ?*gone* " + std::to_string(VRP_Name) + ")"), "(NULL)");
    // No ply is left, so get-item-n has no sixth one to give and the outer function receives a
    // null address.
    EXPECT_EQ(Print("(get-item-tbl-count (get-item-n 13 5) " + std::to_string(VRP_Name) + ")"), "0");
    CapturedLines().clear();
    Run("(db-filter-apply (get-item-n 15 0))\n");
    EXPECT_TRUE(CapturedContaining("db-filter-apply: argument 1 is not an item of type 93"));
    // A variable of another type than the item's is refused too.
    Run("(set-item-str-tbl-var (get-item-n 15 0) " + std::to_string(VRP_Name) + " 0 \"x\")\n");
    EXPECT_TRUE(CapturedContaining("does not belong to an item of type 15"));
    EXPECT_EQ(GetItemCount(IT_LAMINATE), 1);
    EXPECT_STREQ(GetItemStringVar(VRL_Name, laminate), "Kept");
}

// A lay-up built by rules and one built in C++ give the same stiffness.
TEST_F(RuleFunctionTest, RuleLayUpAndStiffnessEqualTheCppCalls)
{
    MakePly("CE");
    MakeLaminate("Cpp");
    for (double theta : {0.0, 45.0, 90.0})
        Layer("CE", theta);
    // Ends the lay-up, as the add-new-layer call with an empty name does on the rule side.
    Mark(MOD_STOP);
    ASSERT_EQ(LamCalc2DStiff(30.0), 1);
    // Read now, because the second laminate's calculation makes another result item current.
    const double cppEx = GetItemDoubleVar(VRL_E_x, GetCurrentItem(IT_LAMRES));

    MakeLaminate("Rules");
    Run("(add-new-layer \"CE\" 0.000125 0.0 2 0)\n(add-new-layer \"CE\" 0.000125 45.0 2 0)\n"
        "(add-new-layer \"CE\" 0.000125 90.0 2 0)\n(add-new-layer \"\" 0.0 0.0 1 0)\n");
    Handle rules = GetCurrentItem(IT_LAMINATE);
    // Four calls give three layers: the one with the empty name closes the stack and adds no
    // layer.
    EXPECT_EQ(Stack(rules).size(), 3u);
    // Checked before the stiffness is calculated, so the thickness must come from the layer calls
    // themselves: 3 * 0.125 mm = 0.375 mm.
    EXPECT_NEAR(GetItemDoubleVar(VRL_h, rules), 3 * 0.125e-3, 1e-15);
    EXPECT_EQ(Print("(calc-lam-2D-stiff 30.0)"), "1");
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRL_E_x, GetCurrentItem(IT_LAMRES)), cppEx);
}

TEST_F(RuleFunctionTest, PlyStrengthIsReadAndMadeUndefinedByKind)
{
    Handle ply = MakePly("CE");
    // The strength record is attached by hand, with its type set to 1, so that the rule functions
    // have a child of the ply to write to.
    Handle strength = AllocItem(IT_STRESS);
    AppendChildItem(ply, strength);
    SetItemIntVar(VRS_Type, 1, strength);
    Run("(set-ply-failure 13 \"CE\" 1 1.0 2.0 3.0 4.0 5.0)\n(set-ply-failure 13 \"CE\" 2 0.1 0.2 0.3 0.4 0.5)\n");
    EXPECT_EQ(Print("(get-ply-failure 13 \"CE\" 1)"), "(1.0 2.0 3.0 4.0 5.0)");
    Run("(set-ply-failure-undefined 13 \"CE\" 2)\n");
    // Kind 1 fills the s fields and kind 2 the e fields of the same record. Undefining kind 2 sets
    // e fields to DBL_MAX and must leave the first s value at 1.0.
    EXPECT_EQ(GetItemDoubleVar(VRS_e1c, strength), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRS_e6, strength), DBL_MAX);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRS_s1c, strength), 1.0);
}

// Each fixture file records its load in a global; the tool rule prints the
// order and the start fact.
TEST_F(RuleFunctionTest, LaunchersLoadTheirFilesInOrderAndAssertTheirStartFact)
{
    // The first file creates the list that the others append to. The value of a defglobal is
    // evaluated when its file is loaded, so each bind in the files below records one load at its
    // place in the order.
    folder_.Write("laseinit.clp", "(deftemplate sensitivity (slot analysis) (slot variable))\n"
                                  "(defglobal ?*loaded* = (create$ laseinit.clp))\n");
    int seen = 0;
    for (const char* file : {"laseanal.clp", "laseoobj.clp", "lasepobj.clp", "lasepctr.clp"})
        folder_.Write(file, "(defglobal ?*seen" + std::to_string(++seen) + "* = (bind ?*loaded* (create$ ?*loaded* " +
                                file + ")))\n");
    // Replaces the fourth file written by the loop: it keeps the recording line and adds the rule
    // that prints the start fact.
    folder_.Write("lasepctr.clp", "(defglobal ?*seen4* = (bind ?*loaded* (create$ ?*loaded* lasepctr.clp)))\n"
                                  "(defrule start (sensitivity (analysis ?a) (variable ?v)) =>\n"
                                  "  (printout t ?a \" \" ?v \" \" ?*loaded* crlf))\n");
    RunSensitivityFpfPlyPropertyTool();
    EXPECT_EQ(CapturedLines().back(),
              "fpf ply-property (laseinit.clp laseanal.clp laseoobj.clp lasepobj.clp lasepctr.clp)");
    CapturedLines().clear();
    // The second tool uses the same five files. The list must not grow to twice its length, and
    // only the analysis named in the fact differs.
    RunSensitivity25dPlyPropertyTool();
    EXPECT_EQ(CapturedLines().back(),
              "25D-behavior ply-property (laseinit.clp laseanal.clp laseoobj.clp lasepobj.clp lasepctr.clp)");
}

// The macro word runs its tool to the end and the page goes on.
TEST_F(RuleFunctionTest, AMacroToolWordRunsItsTool)
{
    for (const char* file : {"ladelecn.clp", "ladeleob.clp", "ladelchl.clp", "ladelcsc.clp", "ladelccn.clp",
                             "ladelcrl.clp", "ladelcrp.clp", "ladelcoh.clp", "ladelcol.clp", "ladelcoe.clp",
                             "ladelcof.clp", "ladelcos.clp", "ladelcot.clp", "ladelcop.clp"})
        folder_.Write(file, "(defglobal ?*unused* = 0)\n");
    folder_.Write("ladelein.clp", "(deftemplate laminate-design (slot tool))\n");
    folder_.Write("ladelcct.clp", "(defrule tool (laminate-design (tool ?t)) => (printout t \"tool \" ?t crlf))\n");
    MacroFolder macros;
    // The page and the engine print to different places: macros.Run returns the page's lines,
    // while the tool's line arrives in CapturedLines.
    EXPECT_EQ(macros.Run("menuid none\ntitle T\ntype Vnone\nlamdes_evaluateplies \"after\"\n"),
              std::vector<std::string>{"after"});
    ASSERT_FALSE(CapturedLines().empty());
    EXPECT_EQ(CapturedLines().back(), "tool ply-evaluation");
}

// The envelope words start their own tool with its own fact.
TEST_F(RuleFunctionTest, TheEnvelopeWordsRunTheirTools)
{
    const struct {
        const char* word;
        const char* file;
        const char* fact;
    } cases[] = {{"expenvfd", "envfdctr.clp", "fd-envelope"}, {"expenvcv", "envcvctr.clp", "cv-envelope"}};
    // The pattern accepts only the fact of its own tool, so a word that asserted the other fact
    // would print nothing.
    for (const auto& c : cases)
        folder_.Write(c.file, std::string("(defrule start (tool-is ?t&") + c.fact +
                                  ") => (printout t \"tool \" ?t crlf))\n");
    MacroFolder macros;
    for (const auto& c : cases) {
        CapturedLines().clear();
        EXPECT_EQ(macros.Run(std::string("menuid none\ntitle T\ntype Vnone\n") + c.word + " \"after\"\n"),
                  std::vector<std::string>{"after"})
            << c.word;
        // The whole list is compared, so a second firing or a stray warning fails as well.
        EXPECT_EQ(CapturedLines(), std::vector<std::string>{std::string("tool ") + c.fact}) << c.word;
    }
}

TEST_F(RuleFunctionTest, SelectionFunctionsAssertOneFactPerEntryInSelectionOrder)
{
    std::vector<Handle> laminates;
    for (const char* name : {"L0", "L1", "L2", "L3"})
        laminates.push_back(MakeLaminate(name));
    // L3 comes before L1 on purpose: the expected indices 3 and 1 are positions in the store,
    // counted from 0, while their order is that of the selection. TearDown deletes the array.
    AnalysisSelection.laminates = Handles({laminates[3], laminates[1]});
    folder_.Write("select.clp", "(deftemplate push-object (slot object-type) (slot index))\n"
                                "(deffunction collect () (get-pvlaminates)\n"
                                "  (do-for-all-facts ((?f push-object)) TRUE\n"
                                "    (printout t ?f:object-type \" \" ?f:index crlf)))\n");
    ASSERT_EQ(LoadClipsFile("select.clp"), 1);
    Run("(reset)\n(collect)\n");
    EXPECT_EQ(CapturedLines(), (std::vector<std::string>{"15 3", "15 1"}));
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminates[1]) << "the last entry stays current";
}

// Headless, a rule dialog gets its INITDLG fact, then the close request; the
// rules add controls, fill and read an edit field in display units and close.
TEST_F(RuleFunctionTest, ARuleDialogRunsOnItsFactsAndCloses)
{
    // Both rules match facts of the form (myDlg handle id value). The first fires on INITDLG and
    // builds the controls, the second on id 2, the close request, and must call close-dialog
    // itself.
    folder_.Write("dialog.clp",
                  "(defrule init (myDlg ?h INITDLG ?v) =>\n"
                  "  (printout t \"init \" ?v crlf)\n"
                  "  (add-edit-field ?h 7 5 5 60 12)\n"
                  "  (add-combo ?h 8 5 20 60 12)\n"
                  "  (set-edit-double ?h 7 0.25 32)\n"
                  "  (printout t \"combo \" (combo-get-selection ?h 8) crlf))\n"
                  "(defrule close (myDlg ?h 2 ?v) =>\n"
                  "  (printout t \"close \" (get-edit-double ?h 7 32) \" \" (get-edit-int ?h 7) crlf)\n"
                  "  (close-dialog \"myDlg\"))\n"
                  "(deffunction open-dialog () (create-dialog \"myDlg\") (printout t \"closed\" crlf))\n");
    ASSERT_EQ(LoadClipsFile("dialog.clp"), 1) << ::testing::PrintToString(CapturedLines());
    void* environment = GetClipsEnvironment();
    ASSERT_NE(environment, nullptr);
    // Lengths in millimetres: the field shows 250 for 0.25 m and reads back 0.25.
    UnitCategories[FindUnitCategory("length")].selected = 1;
    ASSERT_STREQ(GetUnitLabel(QC_LENGTH), "mm");
    Run("(reset)\n(open-dialog)\n");
    ResetUnitCategories();
    // The combo has no entries and answers -1. At closing, get-edit-double converts the shown 250
    // back to 0.25, while get-edit-int reads the same text without units. "closed" comes last
    // because create-dialog returns only when the dialog has ended.
    EXPECT_EQ(CapturedLines(), (std::vector<std::string>{"init 0", "combo -1", "close 0.25 250", "closed"}));

    // A number that is no open rule dialog is refused.
    CapturedLines().clear();
    Run("(add-label 42 1 \"x\" 0 0 10 10)\n");
    EXPECT_TRUE(CapturedContaining("add-label: 42 is not an open rule dialog"));
}

TEST_F(RuleFunctionTest, AppinfoIsAMessageAndLeavesTheRunMode)
{
    const int mode = RunMode;
    Run("(appinfo \"Tool finished\")\n");
    EXPECT_EQ(RunMode, mode);
}

// Recording drivers of the structure runners: the flags and the current
// object of each run.
struct DriverRecord {
    // The two lists run in parallel: each recorded run appends one entry to both.
    std::vector<int> flags;
    std::vector<std::string> objects;
};
// Global because the driver table holds plain function pointers, which cannot carry a capture. The
// test empties it before its first run.
DriverRecord Recorded;

// The variable that holds the name differs between item types, so it is looked up by type. With no
// current item the result is an empty string.
std::string CurrentName(int type)
{
    Handle item = GetCurrentItem(type);
    return item ? GetItemStringVar(GetItemIdentVar(type, IDENT_NAME), item) : "";
}

// Reports success and records nothing, so the lists hold analysis runs only.
int RecordPrepare()
{
    return 1;
}

void RecordCylinderRun()
{
    Recorded.flags.push_back(FeAnalysisFlags);
    Recorded.objects.push_back(CurrentName(IT_CYLSHELL));
}

void RecordPanelRun()
{
    Recorded.flags.push_back(FeAnalysisFlags);
    Recorded.objects.push_back(CurrentName(IT_CPLATE));
}

void RecordPlateRun()
{
    // Packs two settings into one number: 13 is analysis kind 1 with run kind 3, and 4 is analysis
    // kind 0 with run kind 4.
    Recorded.flags.push_back(PlateAnalysisKind * 10 + AnalysisRunState.runKind);
    Recorded.objects.push_back(CurrentName(IT_PLATE));
}

int AcceptPanelLoad()
{
    return 1;
}

Item* RecordVesselRun(const char* folder)
{
    // This run is given a folder and no item; the 0 only keeps both lists the same length.
    Recorded.flags.push_back(0);
    Recorded.objects.emplace_back(folder);
    return nullptr;
}

TEST_F(RuleFunctionTest, StructureRunnersSetTheFlagsOfTheirWordsOnTheNamedObjects)
{
    // Static, since the runners reach the table through the pointer given to SetFeRunDriver.
    static const FeRunDriver recorder = {RecordPrepare,  RecordPanelRun,  RecordCylinderRun, nullptr,
                                         RecordPlateRun, AcceptPanelLoad, RecordVesselRun};
    SetFeRunDriver(&recorder);
    // The last command takes its folder from this resource, which is why the final recorded object
    // is folder_.path().
    AppSetResource("WorkBatchPath", folder_.path().c_str());
    Recorded = {};
    // The commands refer to these items by name, so each one gets its name through the identity
    // variable of its own type.
    for (auto [type, name] : {std::pair{IT_CYLSHELL, "Tube"}, {IT_LOADCYL, "Press"}, {IT_BCOND, "Clamped"},
                              {IT_CPLATE, "Shell"}, {IT_PLATE, "Flat"}, {IT_PLATELOAD, "Push"}}) {
        Handle item = CreateStoreItem(type);
        SetItemStringVar(GetItemIdentVar(type, IDENT_NAME), item, name);
    }
    Run("(run-cylinder-load-response-analysis Tube Press Clamped failure fine)\n"
        "(run-cylinder-load-response-analysis Tube Press Clamped load-response nonlinear)\n"
        "(run-cylinder-natural-freq-analysis Tube Clamped)\n"
        "(run-cylinder-buckling-analysis Tube Press Clamped linear)\n"
        "(run-cylinder-buckling-analysis Tube Press Clamped buckling-and-fpf)\n"
        "(run-cylinder-buckling-analysis Tube Missing Clamped buckling)\n"
        "(run-curved-plate-load-response-analysis Shell Push Clamped failure)\n"
        "(run-plate-transverse-load-analysis Flat Push load-response)\n"
        "(run-plate-transverse-load-analysis Flat Push failure)\n"
        "(tirvodanex-analysis)\n");
    // Takes the recorder out again before the checks, so that no later test runs on it.
    SetFeRunDriver(nullptr);
    // Ten commands give nine entries, because the one naming the load "Missing" never reaches the
    // driver. The words combine as bits: "failure" alone is 0x100 and "fine" adds 0x4000, giving
    // 0x4100, while "buckling-and-fpf" is 0x100 with the buckling bit 4, giving 0x104.
    EXPECT_EQ(Recorded.flags, (std::vector<int>{0x4100, 0x88, 2, 4, 0x104, 0x100, 13, 4, 0}));
    EXPECT_EQ(Recorded.objects, (std::vector<std::string>{"Tube", "Tube", "Tube", "Tube", "Tube", "Shell", "Flat",
                                                          "Flat", folder_.path()}));
    EXPECT_EQ(FesPlateMode, 1);
}

TEST_F(RuleFunctionTest, IncludeOfAnUndefinedFunctionOrAFailedFileFails)
{
    folder_.Write("inc.clp", "(deffunction twice (?x) (printout t (* 2 ?x) crlf))\n");
    // The first string is the function and the rest are its arguments. "21" reaches the function
    // as a number, since it can be doubled.
    EXPECT_EQ(IncludeClipsFile({"twice", "21"}, "inc.clp"), 1);
    EXPECT_EQ(CapturedLines().back(), "42");
    // The file itself is loaded by now, so the 0 comes from the unknown function alone.
    EXPECT_EQ(IncludeClipsFile({"no-such-function"}, "inc.clp"), 0);
    folder_.Write("broken-inc.clp", "(deffunction broken (\n");
    EXPECT_EQ(IncludeClipsFile({"broken"}, "broken-inc.clp"), 0);
    EXPECT_EQ(IncludeClipsFile({"broken"}, "broken-inc.clp"), 0) << "the failed load is answered again";
}

} // namespace

namespace {

// save-xml writes the case under its filter configuration; read-xml with
// "replace" brings the plies back with the same doubles.
TEST_F(RuleFunctionTest, SaveXmlAndReadXmlCarryTheCaseThrough)
{
    Handle ply = MakePly("CE");
    // A third of 0.1 has no short decimal form, so a writer that rounds to a few digits would
    // change the value read back.
    SetItemDoubleVar(0.1 / 3.0, VRP_rho, ply);
    const double rho = GetItemDoubleVar(VRP_rho, ply);
    CreateDefaultFilterConfig();
    const std::string path = (std::filesystem::temp_directory_path() / "korvan-rule-xml-test.xml").string();
    Run("(save-xml \"" + path + "\")\n");
    // With the ply gone from the store, the one found after read-xml can only come from the file.
    DeleteStoreItem(ply);
    ASSERT_EQ(GetItemCount(IT_PLY), 0);
    Run("(read-xml \"" + path + "\" \"replace\")\n");
    std::filesystem::remove(path);
    ASSERT_EQ(GetItemCount(IT_PLY), 1);
    Handle read = GetNthItem(0, IT_PLY);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, read), "CE");
    const double readRho = GetItemDoubleVar(VRP_rho, read);
    // Compares the bytes, so even a difference in the last bit fails, which a check with a
    // tolerance would let pass.
    EXPECT_EQ(std::memcmp(&readRho, &rho, sizeof rho), 0);
}

} // namespace
