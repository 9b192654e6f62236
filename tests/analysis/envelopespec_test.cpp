// The failure/design envelope specification driven headless: the control
// rules of the laminate count, the safety factor, the load type and the load
// parameter, the refusals of OK and of the range dialog, and what a store
// writes into the envelope item and the options.
#include "spec_fixture.h"

#include "support/scratch.h"

#include <cfloat>

namespace {

class EnvelopeSpecTest : public SpecDialogTest {
protected:
    void TearDown() override
    {
        RegisterAnalysisSpecOpener(45, nullptr);
        SpecDialogTest::TearDown();
    }
    void OpenWith(const std::vector<Handle>& laminates)
    {
        Select(&AnalysisSelection.laminates, laminates);
        Open<EnvelopeSpecDlgProc>("DEFENVFD", 0);
        RecordedMessages().clear();
    }
    static std::string ComboText(int id) { return AppCombo_GetText(AppGetControl(Opened(), id)).value_or(""); }
    static Handle Envelope() { return GetCurrentItem(IT_ENV); }
    static void PickLoadParameter(int position)
    {
        AppCombo_SetIndex(AppGetControl(Opened(), 563), position);
        AppDispatchMessage(AnyWidget(Opened()), 563, EV_COMBO_PICKED);
    }
    // Runs the range dialog with the three texts typed and OK clicked;
    // returns its end code and the messages it gave.
    static int RunRange(const char* from, const char* to, const char* step)
    {
        DriveModals({[=](kvDialog* dialog) {
            AppEdit_SetText(from, AppGetControl(dialog, 358));
            AppEdit_SetText(to, AppGetControl(dialog, 359));
            AppEdit_SetText(step, AppGetControl(dialog, 360));
            AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
            if (AppGetClosedCode(dialog) == 0)
                AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
        }});
        EnvelopeParameterRange& range = EnvelopeRange();
        range.quantity = QC_FORCELAM;
        return AppRunDialog(Opened(), "ENVLOADPARADLG", EnvelopeRangeDlgProc, reinterpret_cast<intptr_t>(&range));
    }
};

TEST_F(EnvelopeSpecTest, TwoLaminatesMakeTheParameterLaminatesAndDisableTheOthers)
{
    Handle second = BuildLaminate("L2", {"A"});
    OpenWith({laminate});
    Click(755); // FPF+DLF allowed for one laminate without parameter
    EXPECT_EQ(Checked(755), 1);
    CloseOpened();
    OpenWith({laminate, second});
    EXPECT_EQ(Text(550), "Laminate");
    EXPECT_EQ(Checked(550), 1);
    for (int id : {551, 552, 556, 755})
        EXPECT_EQ(Enabled(id), 0) << id;
    EXPECT_EQ(Checked(482), 1); // FPF+DLF fell back to FPF
    EXPECT_EQ(ListRows(206), (std::vector<std::string>{"L1", "L2"}));
}

TEST_F(EnvelopeSpecTest, DesignChoicesNeedAVariableSafetyFactorAboveOne)
{
    SetItemDoubleVar(1.5, VRG_FoSv, options);
    OpenWith({laminate});
    EXPECT_EQ(Enabled(554), 1);
    Click(554);
    EXPECT_EQ(Checked(554), 1);
    EXPECT_EQ(GetItemIntVar(Envelope(), VRE_EnvType), 6);
    EXPECT_EQ(Enabled(298), 0);
    CloseOpened();
    SetItemDoubleVar(1.0, VRG_FoSv, options);
    OpenWith({laminate});
    EXPECT_EQ(Enabled(554), 0);
    EXPECT_EQ(Enabled(298), 0);
    EXPECT_EQ(Checked(482), 1);
    EXPECT_EQ(GetItemIntVar(Envelope(), VRE_EnvType), 0);
}

TEST_F(EnvelopeSpecTest, LoadTypeSwitchesMoveTheLoadParameterAndRefuseMomentAxes)
{
    OpenWith({laminate});
    Click(552); // parameter "load"
    PickLoadParameter(6);
    EXPECT_EQ(ComboText(563), "temperature");
    Click(535); // forces, zero-curvature
    EXPECT_EQ(ComboText(563), "temperature");
    EXPECT_EQ(DlgGetComboIndex(Opened(), 563), 3);
    EXPECT_EQ(Text(555), "N_x");
    EXPECT_EQ(Enabled(546), 0); // no moments without curvature
    Click(533);
    EXPECT_EQ(DlgGetComboIndex(Opened(), 563), 6);
    PickLoadParameter(3); // M_x
    Click(535);
    EXPECT_EQ(DlgGetComboIndex(Opened(), 563), 0);
    Click(533);
    EXPECT_EQ(DlgGetComboIndex(Opened(), 563), 0);

    // An axis is no load parameter.
    RecordedMessages().clear();
    PickLoadParameter(1);
    EXPECT_EQ(MessageRecorder::Lines(),
              std::vector<std::string>{"Horizontal/vertical axis component cannot be used as load parameter"});
    EXPECT_EQ(DlgGetComboIndex(Opened(), 563), 0);

    // A moment axis chosen under forces and moments is refused without
    // curvature.
    Click(550);
    Click(559); // horizontal M_x
    Click(535);
    RecordedMessages().clear();
    Click(DLG_OK);
    EXPECT_EQ(MessageRecorder::Lines(),
              std::vector<std::string>{"Moment cannot be used as horizontal/vertical axis for zero-curvature load type"});
}

TEST_F(EnvelopeSpecTest, RangeDialogRefusalsInOrder)
{
    OpenWith({laminate});
    const struct {
        const char* from;
        const char* to;
        const char* step;
        int code;
        const char* message;
    } cases[] = {
        {"0", "100", "20", DLG_CANCEL, "Maximum number of parameter envelopes is five"},
        {"0", "100", "25", DLG_OK, nullptr},
        {"10", "10", "1", DLG_CANCEL, nullptr},
        {"10", "5", "1", DLG_CANCEL, "Value in To field must be greater than value in From field"},
        {"0", "10", "0", DLG_CANCEL, "Step must be positive and greater than zero"},
        {"0", "10", "-2", DLG_CANCEL, "Step must be positive and greater than zero"},
        {"0", "10", "20", DLG_CANCEL, GetTxiText(TXI_GEN_INVALID_STEP)},
    };
    for (const auto& c : cases) {
        RecordedMessages().clear();
        EXPECT_EQ(RunRange(c.from, c.to, c.step), c.code) << c.from << " " << c.to << " " << c.step;
        if (c.message != nullptr)
            EXPECT_TRUE(Said(c.message)) << c.message;
        else if (c.code == DLG_OK)
            EXPECT_TRUE(MessageRecorder::Lines().empty());
        else
            EXPECT_TRUE(Said(GetTxiText(TXI_GEN_INVALID_TO)));
    }
}

TEST_F(EnvelopeSpecTest, OkRefusesAnUndefinedLoadRangeAndOpensTheSelectionWithoutLaminates)
{
    OpenWith({laminate});
    Click(552);
    PickLoadParameter(2);
    EnvelopeRange() = {0.0, 0.0, 0.0, QC_FORCELAM};
    Click(DLG_OK);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"Load range must be defined"});
    // A step a case file or a rule set to 0 would never end the envelope loop.
    EnvelopeRange() = {0.0, 100.0, 0.0, QC_FORCELAM};
    RecordedMessages().clear();
    Click(DLG_OK);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"Step must be positive and greater than zero"});
    CloseOpened();

    Opened() = nullptr;
    OpenWith({});
    Click(550);
    RecordedMessages().clear();
    bool selectionShown = false;
    AppHooks.dialogShown = [&](kvDialog* dialog) {
        selectionShown = true;
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    };
    Click(DLG_OK);
    AppDeliverPostedMessages();
    EXPECT_TRUE(selectionShown);
    EXPECT_TRUE(MessageRecorder::Lines().empty());
}

TEST_F(EnvelopeSpecTest, StoreWritesTheSpecificationAndCloseDeletesIt)
{
    OpenWith({laminate});
    Click(547); // vertical M_y
    Click(552);
    PickLoadParameter(6); // temperature
    EnvelopeRange() = {20.0, 80.0, 20.0, QC_TEMPERATURE};
    Click(483); // DLF
    Handle envelope = Envelope();
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(GetItemIntVar(envelope, VRE_ExtLoadType), 2);
    EXPECT_EQ(GetItemIntVar(envelope, VRE_XComponent), 1);
    EXPECT_EQ(GetItemIntVar(envelope, VRE_YComponent), 5);
    EXPECT_EQ(GetItemIntVar(envelope, VRE_EnvType), 1);
    EXPECT_EQ(GetItemIntVar(envelope, VRE_EnvPara), 2);
    EXPECT_EQ(GetItemIntVar(envelope, VRE_EnvLoadPara), 6);
    EXPECT_STREQ(GetItemStringVar(VRE_EnvParaComp, envelope), "T");
    EXPECT_EQ(GetItemDoubleVar(VRE_EnvParaStep, envelope), 20.0);
    EXPECT_EQ(OptionInt(VRG_DLF), 1);
    EXPECT_EQ(GetItemDoubleVar(VRG_env_temp, options), 0.0);
    EXPECT_EQ(GetItemDoubleVar(VRG_env_moist, options), DBL_MAX);
    EXPECT_STREQ(GetItemStringVar(VRG_PlotXUnit, options), GetUnitLabel(QC_FORCELAM));
    EXPECT_STREQ(GetItemStringVar(VRG_PlotYUnit, options), GetUnitLabel(QC_MOMENTLAM));
    Click(DLG_CANCEL);
    EXPECT_TRUE(GetItemsOfType(IT_ENV).empty());
}

// OK runs the report macro of the envelope slot; a second OK without change
// keeps the computed flag, a changed axis clears it. The criteria parameter
// sets the multiple-criteria flag and needs two criteria; closing clears it.
TEST_F(EnvelopeSpecTest, RunsKeepTheComputedFlagUntilAChangeAndCriteriaNeedTwo)
{
    // Both plies reinforced, with first-failure allowables, so that the
    // laminate passes the applicability check of the run.
    for (Handle ply : {plyA, plyB}) {
        SetItemIntVar(VRP_Physical, 4, ply);
        SetCurrentItem(ply);
        Handle strength = CreateStoreItem(IT_STRESS);
        SetItemIntVar(VRS_Type, 1, strength);
        for (int var : {VRS_s1t, VRS_s1c, VRS_s2t, VRS_s2c, VRS_s6})
            SetItemDoubleVar(100e6, var, strength);
    }
    ScratchFolder folder;
    AddMacro(45, 1, "envelope", folder.Write("e.kmf", "\"envelope\"\n"));
    OpenWith({laminate});
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"envelope"});
    Click(DLG_OK);
    // Headless, the macro's page has no window to show it.
    EXPECT_EQ(MessageRecorder::Lines(),
              std::vector<std::string>{"Result page of macro 'envelope' not shown (no window)"});
    SetItemIntVar(VRG_IsComputed, 1, options);
    Click(DLG_OK);
    EXPECT_EQ(OptionInt(VRG_IsComputed), 1);
    Click(545); // vertical N_xy
    EXPECT_EQ(OptionInt(VRG_IsComputed), 0);

    Click(556);
    EXPECT_EQ(OptionInt(VRG_MultipleCrit), 1);
    ClearItemTblVar(VRG_FailureFunctionsI, options);
    SetItemIntTblVar(VRG_FailureFunctionsI, 0, options, 1);
    RecordedMessages().clear();
    Click(DLG_OK);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"At least two failure criteria must be selected"});
    Click(DLG_CANCEL);
    EXPECT_EQ(OptionInt(VRG_MultipleCrit), 0);
}

} // namespace
