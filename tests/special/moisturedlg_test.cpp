// Tests of the moisture diffusion specification dialog, driven headless
// through its procedure after the analysis menu opened it: the first opening,
// adding and deleting cycles with their renumbering, "None" keeping the
// cycles, the uniform rows, the refusal of a cycle choice without cycles, and
// OK running the analysis and the report.
#include "laminate/laminate_fixture.h"

#include "analysis/analysis.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "special/moisturedlg_internal.h"
#include "special/notcheddlg_internal.h"
#include "support/messages.h"

#include <cstdio>
#include <string>

namespace {

// Drives the moisture dialog by sending its procedure the messages a user's actions would cause,
// then checks the controls, the shared MoistureSpec record and the stored results. Each test opens
// the dialog through its analysis menu row, types, clicks or picks, and reads back what the
// procedure did. MoistureSpec outlives the dialog, so the fixture forgets the previous opening
// both before and after a test. The laminate is built before the menu row is opened, because the
// dialog offers it for selection and the analysis runs on it.
class MoistureDialogTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        // The record survives closing the dialog, so without this a test would start with the
        // cycles and choices left by an earlier opening.
        ForgetMoistureDialogOpening();
        Handle ply = MakePly("CE");
        for (const auto& [var, value] : {std::pair{VRP_rho, 1550.0}, std::pair{VRP_lambda_3, 0.6},
                                         std::pair{VRP_diffus_c, 5000.0 - 273.15}, std::pair{VRP_diffus_d, 5e-7},
                                         std::pair{VRP_moist_max_a, 0.015}, std::pair{VRP_moist_max_b, 1.0}})
            SetItemDoubleVar(value, var, ply);
        laminate = MakeLaminate("L");
        for (double angle : {0.0, 90.0, 90.0, 0.0})
            Layer("CE", angle);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(1550.0, VRL_rho, laminate);
        RegisterSpecialAnalysisDialogs();
    }

    void TearDown() override
    {
        // A test may already have closed the dialog with Cancel, so the close message goes out
        // only while one is open, and before the base fixture tears down.
        if (MoistureDiffusionDialog() != nullptr)
            AppDispatchMessage(AnyWidget(MoistureDiffusionDialog()), MSG_CLOSE, 0);
        AnalysisSpecDialogClosed();
        FreeMacroRegistry();
        DeleteArray(&AnalysisSelection.laminates);
        ForgetMoistureDialogOpening();
        LaminateTest::TearDown();
    }

    // Walks the laminate menu entries by position until the name matches and returns the index
    // that GetMenuIdEntry wrote, which is not assumed to equal n. An entry with a null name ends
    // the list and gives -1.
    static int Row(const char* name)
    {
        for (int n = 0;; ++n) {
            int index = 0;
            const AnalysisMenuId entry = GetMenuIdEntry(IT_LAMINATE, n, &index);
            if (entry.name == nullptr)
                return -1;
            if (std::string(entry.name) == name)
                return index;
        }
    }

    // Returns null when no dialog came up, which is why each test asserts the pointer before using
    // it.
    kvDialog* Open()
    {
        OpenAnalysisSpecDialog(IT_LAMINATE, nullptr, Row("lam_moistdiff"));
        return MoistureDiffusionDialog();
    }

    // Takes the value in the unit the record holds and writes it in the display unit, so one day
    // is passed as 86400.0. Setting the text alone is not enough: the focus-out message makes the
    // dialog take the edit over. Twelve significant digits keep the conversion there and back
    // close enough for the tests' equality checks.
    static void Type(kvDialog* dialog, int id, double value, int quantity)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.12g", ConvertToUnit(quantity, value));
        AppEdit_SetText(text, AppGetControl(dialog, id));
        AppDispatchMessage(AnyWidget(dialog), id, EV_EDIT_FOCUS_OUT);
    }

    // Sends only the notification and does not toggle a check box, so a box must be set with
    // AppSetCheck before this call.
    static void Click(kvDialog* dialog, int id) { AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED); }

    // The index counts from zero while cycles are numbered from one: index 1 shows cycle 2. The
    // selection is set first because the message makes the dialog act on it.
    static void Pick(kvDialog* dialog, int id, int index)
    {
        AppCombo_SetIndex(AppGetControl(dialog, id), index);
        AppDispatchMessage(AnyWidget(dialog), id, EV_COMBO_PICKED);
    }

    // Adds a cycle after the shown one (a copy of it, or of the row typed
    // when none is shown) and gives it the top temperature and duration:
    // the row's edits belong to the shown cycle.
    static void AddCycle(kvDialog* dialog, double T, double days)
    {
        if (MoistureSpec.currentCycle == 0) {
            Type(dialog, MD_TT_N, T, QC_TEMPERATURE);
            Type(dialog, MD_PHIT_N, 0.5, QC_MOISTURE);
        }
        // Later additions copy the shown cycle, so after a cycle at 10 the new one also starts at
        // 10 until the next line types its own temperature. The moisture of 0.5 is carried along
        // by the copies.
        Click(dialog, MD_ADD);
        Type(dialog, MD_TT_N, T, QC_TEMPERATURE);
        Type(dialog, MD_TIME, days * 86400.0, QC_TIME);
    }

    // The top temperatures of the cycles in the order of their numbers.
    static std::vector<double> CycleTemperatures()
    {
        // Places cycles by number, so their storage order does not matter. A number that is
        // missing, for instance because two cycles share one, leaves DBL_MAX in its slot and fails
        // the comparison.
        std::vector<double> temperatures(static_cast<size_t>(MoistureSpec.cycleCount), DBL_MAX);
        for (const MoistureCycle& cycle : MoistureSpec.cycles)
            if (cycle.number > 0 && cycle.number <= MoistureSpec.cycleCount)
                temperatures[static_cast<size_t>(cycle.number - 1)] = cycle.Tt;
        return temperatures;
    }

    static std::string Text(kvDialog* dialog, int id) { return AppGetText(AppGetControl(dialog, id)); }

    Handle laminate = nullptr;
};

TEST_F(MoistureDialogTest, TheFirstOpeningHasNoCyclesAndComputesTheTime)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), "Moisture diffusion - analysis specification");
    EXPECT_TRUE(DlgIsChecked(dialog, MD_RB_NONE));
    EXPECT_TRUE(DlgIsChecked(dialog, MD_RB_DRY));
    EXPECT_TRUE(DlgIsChecked(dialog, MD_RB_FU));
    EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, MD_RB_DL))));
    EXPECT_EQ(Text(dialog, MD_RB_DL), "End of cycle 0");
    EXPECT_EQ(Text(dialog, MD_INFO1), "No cycles included");
    EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, MD_TT_1))));
    EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, MD_ADD))));
    EXPECT_EQ(AppCombo_GetText(AppGetControl(dialog, MD_CB_LAM1)), "L");
}

TEST_F(MoistureDialogTest, AddAndDeleteRenumberTheCyclesAndNoneKeepsThem)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Click(dialog, MD_RB_multiple);
    EXPECT_EQ(Text(dialog, MD_INFO1), "No cycles defined");
    AddCycle(dialog, 10.0, 1.0);
    AddCycle(dialog, 20.0, 1.0);
    AddCycle(dialog, 30.0, 1.0);
    EXPECT_EQ(CycleTemperatures(), (std::vector<double>{10.0, 20.0, 30.0}));
    // With cycle 2 shown the new cycle becomes number 3.
    Pick(dialog, MD_COMBO1, 1);
    EXPECT_EQ(MoistureSpec.currentCycle, 2);
    // The copy of cycle 2 becomes number 3 and the old cycle 3 moves to 4, giving 10, 20, 25, 30.
    // The new cycle is then the shown one, at combo index 2.
    AddCycle(dialog, 25.0, 2.0);
    EXPECT_EQ(CycleTemperatures(), (std::vector<double>{10.0, 20.0, 25.0, 30.0}));
    EXPECT_EQ(AppCombo_GetIndex(AppGetControl(dialog, MD_COMBO1)), 2);
    EXPECT_EQ(Text(dialog, MD_RB_DL), "End of cycle 4");
    // Deleting cycle 2 renumbers 3 and 4 to 2 and 3.
    Pick(dialog, MD_COMBO1, 1);
    Click(dialog, MD_DELETE);
    EXPECT_EQ(CycleTemperatures(), (std::vector<double>{10.0, 25.0, 30.0}));
    EXPECT_EQ(AppCombo_Count(AppGetControl(dialog, MD_COMBO1)), 3);
    // "None" keeps them; choosing cycles brings them back.
    Click(dialog, MD_RB_NONE);
    EXPECT_EQ(Text(dialog, MD_INFO1), "No cycles included (3 cycles defined)");
    EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, MD_ADD))));
    Click(dialog, MD_RB_multiple);
    EXPECT_EQ(MoistureSpec.cycleCount, 3);
    // A find from position 0 that returns 0 is a prefix test; the total time that follows is left
    // unchecked.
    EXPECT_EQ(Text(dialog, MD_INFO1).rfind("3 cycles defined, total time ", 0), 0u) << Text(dialog, MD_INFO1);
    // Deleting every cycle leaves none shown and the time computed.
    Click(dialog, MD_RB_DL);
    // The end-of-cycle choice is made while cycles exist, so that the switch back to MD_RB_FU
    // after the last deletion can be seen.
    EXPECT_TRUE(DlgIsChecked(dialog, MD_RB_DL));
    for (int k = 0; k < 3; ++k)
        Click(dialog, MD_DELETE);
    EXPECT_EQ(MoistureSpec.cycleCount, 0);
    EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, MD_DELETE))));
    EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, MD_RB_DL))));
    EXPECT_TRUE(DlgIsChecked(dialog, MD_RB_FU));
    MessageRecorder messages;
    // The button is disabled by now, but the message goes straight to the dialog procedure, so its
    // own refusal is what gets tested.
    Click(dialog, MD_DELETE);
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{"No cycles to be deleted"});
}

TEST_F(MoistureDialogTest, AUniformRowCopiesTheTopValuesToTheBottom)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Click(dialog, MD_RB_SAT);
    EXPECT_TRUE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, MD_TT_1))));
    // The bottom edit stays disabled although its row is active, since the uniform box starts out
    // checked.
    EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, MD_TB_1))));
    Type(dialog, MD_TT_1, 45.0, QC_TEMPERATURE);
    EXPECT_EQ(MoistureSpec.initial.Tb, 45.0);
    EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, MD_TB_1)), AppEdit_GetText(AppGetControl(dialog, MD_TT_1)));
    // Cleared, the bottom edit is the user's.
    AppSetCheck(dialog, MD_UNIFORM1, 0);
    Click(dialog, MD_UNIFORM1);
    EXPECT_TRUE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, MD_TB_1))));
    Type(dialog, MD_TB_1, 20.0, QC_TEMPERATURE);
    EXPECT_EQ(MoistureSpec.initial.Tt, 45.0);
    EXPECT_EQ(MoistureSpec.initial.Tb, 20.0);
}

TEST_F(MoistureDialogTest, ChosenCyclesWithoutACycleAreRefused)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Click(dialog, MD_RB_multiple);
    // Filling in the duration and the final values leaves the missing cycle as the one reason to
    // refuse. The duration is typed into the row but never added.
    Type(dialog, MD_TIME, 86400.0, QC_TIME);
    Type(dialog, MD_TT_E, 50.0, QC_TEMPERATURE);
    Type(dialog, MD_PHIT_E, 0.8, QC_MOISTURE);
    MessageRecorder messages;
    Click(dialog, DLG_OK);
    ASSERT_EQ(messages.Lines().size(), 1u);
    EXPECT_EQ(messages.Lines()[0], "Cycle selected, but not added!");
    EXPECT_EQ(GetItemCount(IT_MOISTRES), 0);
}

TEST_F(MoistureDialogTest, OkRunsTheAnalysisAndTheReportAndTheDialogStaysOpen)
{
    MacroRegistry.clear();
    // The registry is reduced to this one macro before the dialog opens, so the result macro list
    // must hold exactly one entry.
    MacroRegistry.push_back(MacroFileEntry{0, -1, std::string(KORVAN_BIN_DIR) + "/macros/lam_moistdiff.kmf", {}, {}});
    ASSERT_EQ(LoadMacroHeaders(1), 1);
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(AppCombo_Count(AppGetControl(dialog, MD_RESULTMACRO)), 1);
    // Empty final edits are refused first.
    {
        MessageRecorder messages;
        Click(dialog, DLG_OK);
        ASSERT_EQ(messages.Lines().size(), 1u);
        EXPECT_EQ(messages.Lines()[0], GetTxiText(TXI_GEN_VALUE_NEEDED));
    }
    Type(dialog, MD_TT_E, 50.0, QC_TEMPERATURE);
    Type(dialog, MD_PHIT_E, 0.8, QC_MOISTURE);
    MessageRecorder messages;
    Click(dialog, DLG_OK);
    // Other messages are tolerated here; only the one reporting that no result macros exist fails
    // the test.
    for (const std::string& line : messages.Lines())
        EXPECT_EQ(line.find(GetTxiText(TXI_GEN_NO_RESULT_MACROS)), std::string::npos) << line;
    ASSERT_EQ(GetItemCount(IT_MOISTRES), 1);
    const double time999 = GetItemDoubleVar(VRMO_time999, GetNthItem(0, IT_MOISTRES));
    EXPECT_GT(time999, 0.0);
    // DBL_MAX marks an undefined value and would pass the check for a positive time, so it is
    // excluded separately.
    EXPECT_NE(time999, DBL_MAX);
    EXPECT_EQ(MoistureDiffusionDialog(), dialog);
    // Cancel closes it and keeps the record for the next opening.
    Click(dialog, DLG_CANCEL);
    EXPECT_EQ(MoistureDiffusionDialog(), nullptr);
    EXPECT_EQ(MoistureSpec.final.Tt, 50.0);
}

} // namespace
