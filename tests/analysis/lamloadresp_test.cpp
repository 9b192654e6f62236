// The laminate load response and failure specification driven headless:
// the lists, the multiple-analysis dimensions and their macros, the theta
// values, the analysis types and the run.
#include "spec_fixture.h"

#include "results/results.h"

#include <cmath>

namespace {

class LoadResponseDialogTest : public SpecDialogTest {
protected:
    static int Row(const char* name, int itemClass)
    {
        for (int n = 0;; ++n) {
            int index = 0;
            const AnalysisMenuId entry = GetMenuIdEntry(itemClass, n, &index);
            if (entry.name == nullptr)
                return -1;
            if (std::string(entry.name) == name)
                return index;
        }
    }

    void OpenThroughMenu()
    {
        RegisterAnalysisSpecDialog(34, Capture<LamLoadRespDlgProc>);
        OpenAnalysisSpecDialog(IT_LAMINATE, nullptr, Row("lamloadrsp", IT_LAMINATE));
        ASSERT_NE(Opened(), nullptr);
    }

    // A second laminate and a second load, both selected with the first.
    void SelectTwoOfEach()
    {
        laminate2 = BuildLaminate("L2", {"A", "A"});
        loading2 = CreateStoreItem(IT_LOADING);
        SetItemStringVar(VRD_Name, loading2, "P2");
        Select(&AnalysisSelection.laminates, {laminate, laminate2});
        Select(&AnalysisSelection.loadings, {loading, loading2});
    }

    void SetCriteria(std::vector<int> indexes)
    {
        ClearItemTblVar(VRG_FailureFunctionsI, options);
        for (size_t i = 0; i < indexes.size(); ++i)
            SetItemIntTblVar(VRG_FailureFunctionsI, static_cast<int>(i), options, indexes[i]);
    }

    Handle laminate2 = nullptr;
    Handle loading2 = nullptr;
};

// Through the analysis menu: a case without loads says so in the load list
// and cannot run; a case with one load has it chosen at opening.
TEST_F(LoadResponseDialogTest, OpenedFromTheMenuTheLoadListFollowsTheCase)
{
    DeleteStoreItem(loading);
    OpenThroughMenu();
    EXPECT_EQ(AppGetWindowTitle(Opened()), "Laminate load response/failure - analysis specification");
    EXPECT_EQ(ListRows(214), std::vector<std::string>{"No loads in the active case"});
    EXPECT_FALSE(Enabled(351));
    EXPECT_FALSE(Enabled(DLG_OK));
    Click(DLG_CANCEL);
    EXPECT_EQ(OpenAnalysisSpecClass(), 0);

    loading = CreateStoreItem(IT_LOADING);
    SetItemStringVar(VRD_Name, loading, "P9");
    Opened() = nullptr;
    OpenThroughMenu();
    ASSERT_EQ(AnalysisSelection.loadings->count, 1);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.loadings, 0), loading);
    EXPECT_TRUE(Enabled(DLG_OK));
    EXPECT_EQ(OpenAnalysisSpecClass(), IT_LAMINATE);
    Click(DLG_CANCEL);
    EXPECT_EQ(OpenAnalysisSpecClass(), 0);
    EXPECT_EQ(MainMenuLockCount(), 0);
}

// Two laminates and two loads: laminates the variable, loads the parameter,
// the macros of that pair; Switch exchanges them; several thetas are not
// offered.
TEST_F(LoadResponseDialogTest, TwoLaminatesAndTwoLoadsOfferTheirMacrosAndSwitch)
{
    AddMacro(34, 20, "laminates by load");
    AddMacro(34, 23, "loads by laminate");
    AddMacro(34, 1, "one of each");
    SelectTwoOfEach();
    Open<LamLoadRespDlgProc>("DEFLAMLRSP", IT_LAMINATE);
    EXPECT_EQ(ListRows(206), (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(ListRows(214), (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(Text(341), Txi(TXI_ITEM_LAMINATE));
    EXPECT_EQ(Text(353), Txi(TXI_ITEM_LOADING));
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"laminates by load"});
    EXPECT_FALSE(Enabled(490));
    EXPECT_TRUE(Checked(489));
    EXPECT_TRUE(Enabled(356));
    Click(356);
    EXPECT_EQ(Text(341), Txi(TXI_ITEM_LOADING));
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"loads by laminate"});
}

// "Multiple Theta" over the default range: 181 values by repeated addition
// with an exact 0, theta the variable; with two laminates they become the
// parameter, and Switch leaves theta the variable.
TEST_F(LoadResponseDialogTest, MultipleThetaGivesTheDefaultRangeWithAnExactZero)
{
    AddMacro(34, 12, "over theta");
    AddMacro(34, 26, "theta by laminate");
    Open<LamLoadRespDlgProc>("DEFLAMLRSP", IT_LAMINATE);
    Press(490);
    const Array* values = AnalysisSelection.values;
    ASSERT_EQ(values->count, 181);
    EXPECT_EQ(GetDoubleArrayElem(values, 0), -90.0);
    EXPECT_EQ(GetDoubleArrayElem(values, 180), 90.0);
    EXPECT_EQ(GetDoubleArrayElem(values, 90), 0.0);
    EXPECT_FALSE(std::signbit(GetDoubleArrayElem(values, 90)));
    EXPECT_EQ(Text(341), "-90 to 90 step 1");
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"over theta"});
    EXPECT_FALSE(Enabled(358));
    EXPECT_TRUE(Enabled(354));

    Handle second = BuildLaminate("L2", {"B"});
    Select(&AnalysisSelection.laminates, {laminate, second});
    Press(490);
    EXPECT_EQ(Text(353), Txi(TXI_ITEM_LAMINATE));
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"theta by laminate"});
    Click(356);
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"theta by laminate"});

    // Back to one value: the field is read again.
    Press(489);
    ASSERT_EQ(values->count, 1);
    EXPECT_EQ(GetDoubleArrayElem(values, 0), 0.0);
}

// The single theta is an angle: 95 and an empty field are refused with the
// focus in the field, 30 is taken.
TEST_F(LoadResponseDialogTest, SingleThetaIsCheckedWhenTheFieldIsLeft)
{
    Open<LamLoadRespDlgProc>("DEFLAMLRSP", IT_LAMINATE);
    RecordedMessages().clear();
    Type(358, "95");
    EXPECT_TRUE(Said(Txi(TXI_GEN_INVALID_PLYANGLE)));
    EXPECT_TRUE(Focused(Opened(), 358));
    RecordedMessages().clear();
    Type(358, "");
    EXPECT_TRUE(Said(Txi(TXI_GEN_VALUE_NEEDED)));
    RecordedMessages().clear();
    Type(358, "30");
    EXPECT_TRUE(MessageRecorder::Lines().empty());
    ASSERT_EQ(AnalysisSelection.values->count, 1);
    EXPECT_EQ(GetDoubleArrayElem(AnalysisSelection.values, 0), 30.0);
}

// Choosing FPF while laminates, loads and criteria are all several shows the
// four-line note; its Cancel (no person answers here) returns the dialog to
// "Load response".
TEST_F(LoadResponseDialogTest, FailureWithEveryDimensionMultipleNeedsASingleCriterion)
{
    SelectTwoOfEach();
    SetCriteria({CRIT_MAX_STRESS, CRIT_TSAI_WU});
    Open<LamLoadRespDlgProc>("DEFLAMLRSP", IT_LAMINATE);
    Press(549);
    EXPECT_TRUE(Said("You have already selected a variable"));
    EXPECT_TRUE(Said("FPF or DLF analysis."));
    AppDeliverPostedMessages();
    EXPECT_TRUE(Checked(488));
    EXPECT_FALSE(Checked(549));
    EXPECT_FALSE(Enabled(357));
    EXPECT_EQ(OptionInt(VRG_DLF), 0);
}

// The options button with laminates, loads and criteria several asks for a
// single criterion; an options dialog that cannot shrink the list ends the
// asking instead of reopening for ever.
TEST_F(LoadResponseDialogTest, TheSingleCriterionRequestEndsWhenTheListCannotShrink)
{
    SelectTwoOfEach();
    SetCriteria({CRIT_MAX_STRESS, CRIT_TSAI_WU});
    Open<LamLoadRespDlgProc>("DEFLAMLRSP", IT_LAMINATE);
    int runs = 0;
    AppHooks.dialogShown = [&runs](kvDialog* dialog) {
        ++runs;
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
    };
    Click(357);
    EXPECT_TRUE(Said("Select single failure criterion"));
    EXPECT_EQ(runs, 2);
}

// Multiple criteria need two of them; the check box commits the chosen list.
TEST_F(LoadResponseDialogTest, MultipleCriteriaNeedTwoBeforeARun)
{
    AddMacro(34, 33, "by criterion");
    AddMacro(41, 33, "fpf by criterion");
    Open<LamLoadRespDlgProc>("DEFLAMLRSP", IT_LAMINATE);
    Press(549);
    DriveModals({[](kvDialog* dialog) {
        AppListBox_Select(0, AppGetControl(dialog, 1315));
        AppDispatchMessage(AnyWidget(dialog), 220, EV_CLICKED);
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
    }});
    Click(1308);
    EXPECT_TRUE(Checked(1312));
    EXPECT_EQ(OptionInt(VRG_MultipleCrit), 1);
    EXPECT_EQ(OptionInt(VRG_MultiFFPlyType), 1);
    EXPECT_EQ(GetItemTblCount(VRG_FailureFunctionsI, options), 1);
    EXPECT_EQ(Text(341), "Failure Criterion");
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"fpf by criterion"});
    RecordedMessages().clear();
    Click(DLG_OK);
    EXPECT_TRUE(Said("Atleast two failure functions must be selected in multiple failure criterion mode"));

    Press(1312, 0);
    EXPECT_EQ(OptionInt(VRG_MultipleCrit), 0);
    EXPECT_EQ(GetItemTblCount(VRG_FailureFunctionsI, options), 0);
    Click(DLG_CANCEL);
    EXPECT_EQ(OptionInt(VRG_MultipleCrit), 0);
}

// OK runs the chosen macro and leaves the angle, the DLF flag and the
// current laminate and load; a second OK without change keeps the computed
// flag, a change clears it.
TEST_F(LoadResponseDialogTest, RunLeavesTheStoreAsTheMacroExpectsIt)
{
    const std::string path = std::string(KORVAN_BIN_DIR) + "/macros/lamloadrsp.kmf";
    AddMacro(34, 1, "Laminate load response", path);
    Open<LamLoadRespDlgProc>("DEFLAMLRSP", IT_LAMINATE);
    Press(554);
    EXPECT_EQ(OptionInt(VRG_DLF), 1);
    EXPECT_TRUE(Enabled(357));
    EXPECT_NE(Text(100), " ");
    Press(488);
    EXPECT_EQ(OptionInt(VRG_DLF), 0);
    EXPECT_FALSE(Enabled(357));
    Type(358, "45");
    SetCurrentItem(plyA);
    RecordedMessages().clear();
    Click(DLG_OK);
    EXPECT_EQ(GetItemDoubleVar(VRG_LamAngle, options), 45.0);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
    EXPECT_EQ(GetCurrentItem(IT_LOADING), loading);
    EXPECT_EQ(OptionInt(VRG_MultipleCrit), 0);
    EXPECT_TRUE(Said("macro 'Laminate load response'")) << ::testing::PrintToString(MessageRecorder::Lines());

    SetItemIntVar(VRG_IsComputed, 1, options);
    Click(DLG_OK);
    EXPECT_EQ(OptionInt(VRG_IsComputed), 1);
    Type(358, "30");
    EXPECT_EQ(OptionInt(VRG_IsComputed), 0);
    SetItemIntVar(VRG_IsComputed, 1, options);
    Click(DLG_OK);
    SetItemDoubleVar(1.5, VRG_FoSv, options);
    Type(358, "30");
    EXPECT_EQ(OptionInt(VRG_IsComputed), 0);
}

// Without macros for the choice OK says so; a metal-sandwich dialog offers
// the macros of its own kinds.
TEST_F(LoadResponseDialogTest, MetalSandwichLaminatesUseTheirOwnMacros)
{
    AddMacro(34, 1, "ordinary");
    AddMacro(35, 1, "sandwich response");
    AddMacro(43, 1, "sandwich failure");
    Open<LamLoadRespDlgProc>("DEFLAMLRSP", IT_MS_LAMINATE);
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"sandwich response"});
    Press(549);
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"sandwich failure"});
    Press(554);
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"sandwich failure"});
    MacroRegistry.clear();
    Press(488);
    RecordedMessages().clear();
    Click(DLG_OK);
    EXPECT_TRUE(Said("No result macros for this specification"));
}

} // namespace

#include "support/failuresetup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// As a new user tries it: a [0/90]s laminate of a carbon ply with strengths,
// an in-plane load, the load response dialog, FPF and OK: the report holds
// the layer stresses and the reserve factor of the failure analysis.
TEST_F(LoadResponseDialogTest, FirstPlyFailureOfACrossPlyReportsStressesAndReserveFactor)
{
    Handle ply = MakePly("CE");
    MakeUnidirectionalPly(ply);
    AddCarbonStrengthSets(ply);
    SetPlainFailureOptions(options, CRIT_MAX_STRESS);
    Handle crossPly = MakeLaminate("XP");
    for (double angle : {0.0, 90.0, 90.0, 0.0})
        Layer("CE", angle);
    Mark(MOD_STOP);
    Select(&AnalysisSelection.laminates, {crossPly});
    SetItemIntVar(VRD_Part, LOAD_PART_VARIABLE, constantPart); // N_x = 1000, scaled to failure
    AddMacro(41, 1, "First-ply failure", std::string(KORVAN_BIN_DIR) + "/macros/lamfpf.kmf");

    // The shipped macros are the only macro folder, so that their includes
    // are found.
    char home[] = "/tmp/korvan-home-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    const auto savedFolder = ApplicationFolder;
    ::setenv("HOME", home, 1);
    ApplicationFolder = std::string(home) + "/none";
    std::ofstream(std::string(home) + "/korvanrc") << "MacroPath=\"" << KORVAN_BIN_DIR << "/macros\"\n";
    ReadSettingsFile();
    const std::string path = std::string(home) + "/page.txt";
    ForcedMacroOutputFile = path;
    Open<LamLoadRespDlgProc>("DEFLAMLRSP", IT_LAMINATE);
    Press(549);
    RecordedMessages().clear();
    Click(DLG_OK);
    ForcedMacroOutputFile.clear();
    ::setenv("HOME", savedHome.c_str(), 1);
    ApplicationFolder = savedFolder;
    std::ifstream file(path);
    std::stringstream page;
    page << file.rdbuf();
    std::filesystem::remove_all(home);
    const std::string text = page.str();
    EXPECT_NE(text.find("Layer stresses in ply axes"), std::string::npos) << text;
    const size_t rf = text.find("Reserve factor");
    ASSERT_NE(rf, std::string::npos) << text << ::testing::PrintToString(MessageRecorder::Lines());
    // The reserve factor is a number the analysis computed, not a blank.
    const std::string line = text.substr(rf, text.find('\n', rf) - rf);
    const size_t digit = line.find_first_of("0123456789");
    ASSERT_NE(digit, std::string::npos) << line;
    const double reserve = std::strtod(line.c_str() + digit, nullptr);
    EXPECT_GT(reserve, 0.0) << line;
}

} // namespace
