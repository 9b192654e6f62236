// Tests of the mechanical joint analysis specification dialog, driven
// headless through its procedure: opened from the analysis menu, the running
// load that follows the force over the joint width, the refused friction and
// characteristic distance, a run into the shipped report that an unchanged
// second OK does not repeat and an edit of the joint does.
#include "joint/mechjoint_fixture.h"

#include "gui/app.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "batch/batch.h"
#include "support/messages.h"
#include "support/scratch.h"

#include <cstdio>
#include <string>

namespace {

class MechJointSpecDialogTest : public MechJointRunTest {
protected:
    void SetUp() override
    {
        MechJointRunTest::SetUp();
        ForgetMechJointSpecDlgState();
        RegisterJointDialogs();
        MacroRegistry.clear();
        for (const char* file : {"mjoint_lrsp", "mjoint_failure", "mjoint_lrsp_joints", "mjoint_failure_joints"})
            MacroRegistry.push_back(
                MacroFileEntry{0, -1, std::string(KORVAN_BIN_DIR) + "/macros/" + file + ".kmf", {}, {}});
        ASSERT_EQ(LoadMacroHeaders(4), 4);
        MacroRegistryExists = true;
    }

    void TearDown() override
    {
        if (MechJointSpecDialog() != nullptr)
            AppDispatchMessage(AnyWidget(MechJointSpecDialog()), MSG_CLOSE, 0);
        AnalysisSpecDialogClosed();
        FreeMacroRegistry();
        for (Array** list : {&AnalysisSelection.laminates, &AnalysisSelection.mechanicalJoints})
            DeleteArray(list);
        MechJointRunTest::TearDown();
    }

    kvDialog* Open()
    {
        OpenAnalysisSpecDialog(IT_MJOINT, nullptr, 3);
        return MechJointSpecDialog();
    }

    // Types the value (SI) into the field in its display unit and leaves it.
    static void Type(kvDialog* dialog, int id, double value, int quantity)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.12g", quantity == QC_PLAIN ? value : ConvertToUnit(quantity, value));
        AppEdit_SetText(text, AppGetControl(dialog, id));
        AppDispatchMessage(AnyWidget(dialog), id, EV_EDIT_FOCUS_OUT);
    }

    static void Click(kvDialog* dialog, int id) { AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED); }

    // OK, and the posted message that shows the report.
    static void Ok(kvDialog* dialog)
    {
        Click(dialog, DLG_OK);
        AppDeliverPostedMessages();
    }
};

TEST_F(MechJointSpecDialogTest, TheMenuOpensItAndARunningLoadGivesTheForceOverTheWidth)
{
    SetItemDoubleVar(0.05, VRMJ_Width, joint);
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), "Mech. joint load response / failure - analysis spec.");
    EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 668)), std::vector<std::string>{"J"});
    EXPECT_TRUE(DlgIsChecked(dialog, 488));
    // The failure-load modes need a failure analysis.
    EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, 738))));
    Click(dialog, 737);
    EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, 734))));
    Type(dialog, 735, 100.0 / 1e-3, QC_FORCELAM); // 100 N/mm
    EXPECT_NEAR(DlgGetEditDouble(dialog, 734, QC_FORCE, FieldReport::Silent), 5000.0, 1e-9);
    // Back from a failure-load mode to the load response, P_x comes back as
    // the force is given.
    Click(dialog, 347);
    Click(dialog, 738);
    Click(dialog, 488);
    EXPECT_TRUE(DlgIsChecked(dialog, 736));
}

TEST_F(MechJointSpecDialogTest, FrictionOutsideZeroToOneAndANegativeDistanceAreRefused)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Type(dialog, 734, 1000.0, QC_FORCE);
    struct Case {
        int id;
        double value;
        int quantity;
        const char* message;
    } cases[] = {
        {1332, 1.2, QC_PLAIN, "Value must be between 0 and 1"},
        {739, -1e-3, QC_LENGTH, "Value must not be negative"},
    };
    for (const Case& c : cases) {
        Type(dialog, 1332, 0.1, QC_PLAIN);
        Type(dialog, 739, 0.0, QC_LENGTH);
        MessageRecorder messages;
        Type(dialog, c.id, c.value, c.quantity);
        Click(dialog, DLG_OK);
        ASSERT_FALSE(messages.Lines().empty()) << c.message;
        EXPECT_EQ(messages.Lines().back(), c.message);
        EXPECT_EQ(GetNthItem(0, IT_MJLOADS), nullptr) << c.message << ": nothing ran";
    }
    // mu = 1 passes.
    Type(dialog, 739, 0.0, QC_LENGTH);
    Type(dialog, 1332, 1.0, QC_PLAIN);
    MessageRecorder messages;
    Ok(dialog);
    EXPECT_NE(GetNthItem(0, IT_MJLOADS), nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRG_mjMu, options), 1.0);
}

TEST_F(MechJointSpecDialogTest, OkRunsTheReportAndRunsAgainOnlyAfterAnEdit)
{
    SetFasteners(2);
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Type(dialog, 734, 1000.0, QC_FORCE);
    MessageRecorder messages;
    Ok(dialog);
    Handle loads = GetNthItem(0, IT_MJLOADS);
    ASSERT_NE(loads, nullptr);
    EXPECT_EQ(ChildrenOf(loads, IT_MJFRES).size(), 4u);
    EXPECT_EQ(messages.Lines().back(), "Result page of macro 'Mechanical joint load response' not shown (no window)");
    EXPECT_EQ(GetItemIntVar(options, VRG_mjLoadType), 0);
    EXPECT_EQ(GetItemDoubleVar(VRG_mjLoad_p, options), 1000.0);
    EXPECT_EQ(MacroFastenerList != nullptr ? MacroFastenerList->count : -1, 2);

    // A mark on the results: a second OK without a change keeps them.
    SetItemIntVar(VRCL_failure_mode, 7, loads);
    Ok(dialog);
    ASSERT_EQ(GetNthItem(0, IT_MJLOADS), loads);
    EXPECT_EQ(GetItemIntVar(loads, VRCL_failure_mode), 7);
    // A new pitch computes them anew.
    SetItemDoubleTblVar(0, 0.03, VRMJ_p_n, joint);
    Ok(dialog);
    ASSERT_NE(GetNthItem(0, IT_MJLOADS), nullptr);
    EXPECT_NE(GetItemIntVar(GetNthItem(0, IT_MJLOADS), VRCL_failure_mode), 7);
}

TEST_F(MechJointSpecDialogTest, TwoJointsRunOneAfterTheOtherIntoTheSummary)
{
    SetItemDoubleVar(0.05, VRMJ_Width, joint);
    Handle second = CopyItem(joint);
    SetItemStringVar(VRMJ_Name, second, "J2");
    SetItemDoubleVar(0.04, VRMJ_Width, second);
    AppendChildItem(GetCurrentItem(IT_CASE), second);
    Array* selected = EnsureSelectionList(&AnalysisSelection.mechanicalJoints);
    SetHandleArrayElem(0, selected, joint);
    SetHandleArrayElem(1, selected, second);
    ASSERT_EQ(OpenMechJointSpecDlg(3, nullptr, IT_MJOINT), 1);
    kvDialog* dialog = MechJointSpecDialog();
    Click(dialog, 347);
    Click(dialog, 738); // the failure load in tension
    MessageRecorder messages;
    Ok(dialog);
    Handle summary = GetNthItem(0, IT_MJLDMULTI);
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(GetItemTblCount(VRCM_MJointName, summary), 2);
    EXPECT_STREQ(GetItemStrTblVar(VRCM_MJointName, summary, 1), "J2");
    // Each row holds its own joint's failure load and running load.
    const double first = GetItemDoubleTblVar(VRCM_mjLoad_p, summary, 0);
    EXPECT_GT(first, 0.0);
    EXPECT_NEAR(GetItemDoubleTblVar(VRCM_mjLoad_n, summary, 0), first / 0.05, 1e-9 * first);
    EXPECT_EQ(messages.Lines().back(), "Result page of macro 'Mechanical joint failure, summary' not shown (no window)");
    ScratchFolder folder;
    EXPECT_EQ(RunMacroIntoFile("Mechanical joint failure, summary", folder / "summary.txt", false), "");
    const std::string report = ReadWholeFile(folder / "summary.txt");
    EXPECT_NE(report.find("J2"), std::string::npos) << report;
    EXPECT_EQ(report.find("RUNTIME ERROR"), std::string::npos) << report;

    // The load response summary lists the loads of both joints.
    Click(dialog, 488);
    EXPECT_TRUE(DlgIsChecked(dialog, 737)) << "no force given: the running load";
    Type(dialog, 735, 20000.0, QC_FORCELAM);
    Ok(dialog);
    EXPECT_EQ(RunMacroIntoFile("Mechanical joint load response, summary", folder / "lrsp.txt", false), "");
    const std::string loads = ReadWholeFile(folder / "lrsp.txt");
    EXPECT_NE(loads.find("J2"), std::string::npos) << loads;
    EXPECT_EQ(loads.find("RUNTIME ERROR"), std::string::npos) << loads;
    EXPECT_EQ(GetItemTblCount(VRCM_MJointName, GetNthItem(0, IT_MJLDMULTI)), 2) << "a fresh summary";
}

} // namespace
