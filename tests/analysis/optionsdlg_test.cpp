// The modal dialogs of the analysis options driven headless: LAMADLG,
// FAILFUNCPARAMDLG, MULTIFAILCRITDLG and ANGLEDLG refuse what they must,
// with the focus on the field, and store what they accept.
#include "spec_fixture.h"

#include <cfloat>

namespace {

class OptionsDialogTest : public SpecDialogTest {
protected:
    // Runs the template modally; the driver acts on the shown dialog.
    static int RunModal(const char* name, DialogProc proc, std::function<void(kvDialog*)> driver,
                        intptr_t value = 0)
    {
        AppHooks.dialogShown = driver;
        const int closed = AppRunDialog(nullptr, name, proc, value);
        AppHooks.dialogShown = nullptr;
        return closed;
    }

    static void SetField(kvDialog* dialog, int id, const char* text)
    {
        AppEdit_SetText(text, AppGetControl(dialog, id));
    }

    static void Send(kvDialog* dialog, int id) { AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED); }
};

// The factors are checked in order with their messages; the combo positions
// are stored, not their values; an accepted OK stores the criteria.
TEST_F(OptionsDialogTest, AnalysisOptionsRefuseBadFactorsAndStorePositions)
{
    struct Case {
        int id;
        const char* text;
        const char* message;
    };
    const Case refused[] = {
        {198, "0", "FoS^c must be > 0"},
        {341, "0.99", "FoS^v must be >= 1"},
        {341, "", "FoS^v must be >= 1"},
        {602, "0.5", "SF_l must be >= 1"},
        {905, "0.99", "SF_g must be >= 1"},
    };
    for (const Case& c : refused) {
        RecordedMessages().clear();
        const int closed = RunModal("LAMADLG", OptionDlgCallback, [&](kvDialog* dialog) {
            SetField(dialog, 198, "0.5");
            SetField(dialog, c.id, c.text);
            Send(dialog, DLG_OK);
            EXPECT_EQ(AppGetClosedCode(dialog), 0) << c.text;
            EXPECT_TRUE(Focused(dialog, c.id)) << c.message;
            Send(dialog, DLG_CANCEL);
        });
        EXPECT_EQ(closed, DLG_CANCEL);
        EXPECT_TRUE(Said(c.message)) << c.message;
        EXPECT_EQ(GetItemDoubleVar(VRG_FoSc, options), 1.0);
    }

    const int closed = RunModal("LAMADLG", OptionDlgCallback, [](kvDialog* dialog) {
        EXPECT_EQ(AppCombo_Count(AppGetControl(dialog, 1437)), 7);
        EXPECT_EQ(AppCombo_Count(AppGetControl(dialog, 1438)), 29);
        AppCombo_SetIndex(AppGetControl(dialog, 1437), 2);
        AppCombo_SetIndex(AppGetControl(dialog, 1317), 1);
        SetField(dialog, 198, "0.5");
        AppSetCheck(dialog, 193, 1);
        Send(dialog, 193);
        Send(dialog, DLG_OK);
    });
    EXPECT_EQ(closed, DLG_OK);
    EXPECT_EQ(OptionInt(VRG_CylNHoop), 2);
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSc, options), 0.5);
    EXPECT_EQ(OptionInt(VRG_StressPlaneM), 1);
    const int other = GetFailureCriterionByOrdinal(1, 0x1);
    EXPECT_EQ(OptionInt(VRG_FFuncN), other);
    EXPECT_STREQ(GetItemStringVar(VRG_FailureFunc, options), FailureCriterionAt(other)->name);
}

// A criterion name the registry no longer knows falls back to the stored
// index; Cancel after "Strain based" puts the DLF base back.
TEST_F(OptionsDialogTest, AnalysisOptionsFallBackToTheIndexAndCancelRestoresTheBase)
{
    SetItemStringVar(VRG_FailureFuncUD, options, "Some criterion no longer loaded");
    SetItemIntVar(VRG_FFuncNUD, CRIT_TSAI_WU, options);
    SetItemIntVar(VRG_DLFBase, 1, options);
    RunModal("LAMADLG", OptionDlgCallback, [this](kvDialog* dialog) {
        EXPECT_EQ(DlgGetComboIndex(dialog, 1316), GetFailureCriterionOrdinal(CRIT_TSAI_WU, 0x20));
        EXPECT_TRUE(DlgIsChecked(dialog, 196));
        AppSetCheck(dialog, 197, 1);
        Send(dialog, 197);
        EXPECT_EQ(OptionInt(VRG_DLFBase), 0);
        Send(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(OptionInt(VRG_DLFBase), 1);
}

// The parameters: F_12* strictly inside (-1, 1), Puck values in [0, 1); the
// values before a refused one stay stored; p_TT- is p_TT+ too.
TEST_F(OptionsDialogTest, FailureParametersAreCheckedInOrder)
{
    auto fill = [](kvDialog* dialog) {
        for (int id : {181, 1188, 1189, 1190, 1191, 1192, 1193, 1194, 1195, 1196, 1197, 1487, 1012, 1486, 1485})
            SetField(dialog, id, "0.25");
    };
    RunModal("FAILFUNCPARAMDLG", FailureParamsDlgProc, [&](kvDialog* dialog) {
        fill(dialog);
        SetField(dialog, 181, "-1");
        Send(dialog, DLG_OK);
        EXPECT_TRUE(Focused(dialog, 181));
        SetField(dialog, 181, "0.999");
        SetField(dialog, 1189, "");
        Send(dialog, DLG_OK);
        EXPECT_TRUE(Focused(dialog, 1189));
        Send(dialog, DLG_CANCEL);
    });
    EXPECT_TRUE(Said("Allowed range: -1< F_12* <1"));
    EXPECT_TRUE(Said("Value must be given"));
    EXPECT_EQ(GetItemDoubleVar(VRG_Tsai_Wu_F_12, options), 0.999);
    EXPECT_EQ(GetItemDoubleVar(VRG_pTIIt_c, options), 0.25);
    const int closed = RunModal("FAILFUNCPARAMDLG", FailureParamsDlgProc, [&](kvDialog* dialog) {
        fill(dialog);
        SetField(dialog, 1195, "0.3");
        Send(dialog, DLG_OK);
    });
    EXPECT_EQ(closed, DLG_OK);
    EXPECT_EQ(GetItemDoubleVar(VRG_pTTt_g, options), 0.3);
    EXPECT_EQ(GetItemDoubleVar(VRG_larc_eta_l, options), 0.25);
}

// Adding twice keeps one entry; Cancel forgets what was added; OK with the
// other reinforced plies stores type 12 with the indexes of that class.
TEST_F(OptionsDialogTest, MultipleCriteriaKeepTheirWorkingLists)
{
    auto add = [](kvDialog* dialog, int row) {
        AppListBox_Select(row, AppGetControl(dialog, 1315));
        Send(dialog, 220);
    };
    RunModal("MULTIFAILCRITDLG", MultiFailCritDlgProc, [&](kvDialog* dialog) {
        add(dialog, 0);
        add(dialog, 0);
        add(dialog, 1);
        EXPECT_EQ(AppListBox_Count(AppGetControl(dialog, 251)), 2);
        Send(dialog, DLG_CANCEL);
    });
    RunModal("MULTIFAILCRITDLG", MultiFailCritDlgProc, [&](kvDialog* dialog) {
        EXPECT_EQ(AppListBox_Count(AppGetControl(dialog, 251)), 0);
        AppCombo_SetIndex(AppGetControl(dialog, 1314), 1);
        AppDispatchMessage(AnyWidget(dialog), 1314, EV_COMBO_PICKED);
        add(dialog, 0);
        add(dialog, 2);
        Send(dialog, DLG_OK);
    });
    EXPECT_EQ(OptionInt(VRG_MultiFFPlyType), 12);
    ASSERT_EQ(GetItemTblCount(VRG_FailureFunctionsI, options), 2);
    EXPECT_EQ(GetItemIntTblVar(VRG_FailureFunctionsI, options, 0), GetFailureCriterionByOrdinal(0, 0x1));
    EXPECT_EQ(GetItemIntTblVar(VRG_FailureFunctionsI, options, 1), GetFailureCriterionByOrdinal(2, 0x1));
    EXPECT_STREQ(GetItemStrTblVar(VRG_FailureFunctionsC, options, 1),
                 FailureCriterionAt(GetFailureCriterionByOrdinal(2, 0x1))->name);
    EXPECT_EQ(MultipleCriteriaPlyType(), 1);
    EXPECT_EQ(MultipleCriteriaWorkingList()->count, 2);
    LeaveMultipleCriteria();
    EXPECT_EQ(OptionInt(VRG_MultiFFPlyType), 0);
    EXPECT_EQ(GetItemTblCount(VRG_FailureFunctionsC, options), 0);
}

// The range dialog: from above to, a step outside span / 1000 to span, and
// limits by item type are refused with their focus; Cancel after a failed
// OK restores the range as it was at opening.
TEST_F(OptionsDialogTest, TheRangeDialogRefusesBadRangesAndCancelRestores)
{
    struct Case {
        int itemType;
        const char *from, *to, *step;
        const char* message;
        int focus;
    };
    const Case cases[] = {
        {IT_LAMINATE, "10", "0", "1", "Lower limit must be smaller than upper limit", 358},
        {IT_LAMINATE, "0", "90", "0.05", "Step out of range (0.1 ... 90.0)", 360},
        {IT_LAMINATE, "10", "10", "1", "Step out of range (0.0 ... 0.0)", 360},
        {IT_PLY, "-10", "80", "1", "Angle must be in range 0° ... 90°", 358},
        {IT_LAMINATE, "-90", "95", "5", "Angle must be in range -90° ... 90°", 359},
        {IT_P_LAMINATE, "0", "120", "10", "P-laminate proportion must be in range 0 % ... 100 %", 359},
    };
    for (const Case& c : cases) {
        BehaviorParamRange range{1.0, 2.0, 0.5};
        RecordedMessages().clear();
        AppHooks.dialogShown = [&](kvDialog* dialog) {
            SetField(dialog, 358, c.from);
            SetField(dialog, 359, c.to);
            SetField(dialog, 360, c.step);
            Send(dialog, DLG_OK);
            EXPECT_EQ(AppGetClosedCode(dialog), 0);
            EXPECT_TRUE(Focused(dialog, c.focus)) << c.message;
            Send(dialog, DLG_CANCEL);
        };
        EXPECT_EQ(RunAngleRangeDialog(nullptr, &range, c.itemType, 3), DLG_CANCEL);
        AppHooks.dialogShown = nullptr;
        EXPECT_TRUE(Said(c.message)) << c.message;
        EXPECT_EQ(range.from, 1.0);
        EXPECT_EQ(range.to, 2.0);
        EXPECT_EQ(range.step, 0.5);
    }
    BehaviorParamRange range{0.0, 90.0, 1.0};
    AppHooks.dialogShown = [](kvDialog* dialog) {
        EXPECT_EQ(AppGetWindowTitle(dialog), "Ply theta range (parameter)");
        SetField(dialog, 358, "10");
        SetField(dialog, 359, "10");
        SetField(dialog, 360, "0");
        Send(dialog, DLG_OK);
    };
    EXPECT_EQ(RunAngleRangeDialog(nullptr, &range, IT_PLY, 3), DLG_OK);
    EXPECT_EQ(range.from, 10.0);
    EXPECT_EQ(range.step, 0.0);
}

} // namespace
