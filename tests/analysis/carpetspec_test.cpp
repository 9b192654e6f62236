// The carpet plot specification driven headless: the applicable plies, the
// angle checks, the options it writes and the criterion label.
#include "spec_fixture.h"

#include <string>

namespace {

class CarpetSpecTest : public SpecDialogTest {
protected:
    void TearDown() override
    {
        RegisterAnalysisSpecDialog(63, nullptr);
        SpecDialogTest::TearDown();
    }
    static void Pick(int id, int row)
    {
        AppCombo_SetIndex(AppGetControl(Opened(), id), row);
        AppDispatchMessage(AnyWidget(Opened()), id, EV_COMBO_PICKED);
    }
    static std::vector<std::string> ComboRows(int id)
    {
        std::vector<std::string> rows;
        kvWidget* combo = AppGetControl(Opened(), id);
        const int current = AppCombo_GetIndex(combo);
        for (int i = 0; i < AppCombo_Count(combo); ++i) {
            AppCombo_SetIndex(combo, i);
            rows.push_back(AppCombo_GetText(combo).value_or(""));
        }
        AppCombo_SetIndex(combo, current);
        return rows;
    }
    void Open() { SpecDialogTest::Open<CarpetPlotDlgProc>("DEFPLYCARPLOT", IT_PLY); }
    double Option(int var) const { return GetItemDoubleVar(var, options); }
};

// Only fibre-reinforced plies are offered; every apply writes the ply, the
// property and the grid steps into the options and theta into the value list.
TEST_F(CarpetSpecTest, TheSpecificationIsWrittenIntoTheOptions)
{
    Select(&AnalysisSelection.plies, {plyB});
    Open();
    EXPECT_EQ(ComboRows(202), std::vector<std::string>{"A"});
    EXPECT_EQ(Text(136), "45");
    EXPECT_STREQ(GetItemStringVar(VRG_crp_PlyName, options), "A");
    EXPECT_EQ(OptionInt(VRG_crp_resitem), VRL_E_k_0_x);
    EXPECT_STREQ(GetItemStringVar(VRG_crp_resname, options), "E_x");
    EXPECT_EQ(Option(VRG_crp_delta0), 100.0);
    EXPECT_EQ(Option(VRG_crp_delta90), 100.0);
    EXPECT_EQ(Option(VRG_crp_deltath), 2.5);
    EXPECT_EQ(OptionInt(VRG_crp_failurefunc), CRIT_MAX_STRESS);
    Pick(574, 1);
    Pick(575, 2);
    Pick(576, 2);
    Pick(577, 13);
    EXPECT_EQ(Option(VRG_crp_delta0), 20.0);
    EXPECT_EQ(Option(VRG_crp_delta90), 25.0);
    EXPECT_EQ(Option(VRG_crp_deltath), 10.0);
    EXPECT_EQ(OptionInt(VRG_crp_resitem), VRG_crp_tauxy);
    EXPECT_STREQ(GetItemStringVar(VRG_crp_resname, options), "tau_xy,FPF");
}

// theta must lie strictly between 0 and 90 degrees: a refused angle leaves
// the value list as it was and OK runs nothing.
TEST_F(CarpetSpecTest, ThetaOutsideZeroToNinetyIsRefused)
{
    Open();
    const std::string refused = "Angle must be in range: 0\xC2\xB0 < angle < 90\xC2\xB0";
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"0", false}, {"90", false}, {"", false}, {"0.5", true}, {"89.5", true}};
    for (const auto& c : cases) {
        RecordedMessages().clear();
        Type(136, c.text);
        EXPECT_EQ(MessageRecorder::Lines().empty(), c.accepted) << c.text;
        if (c.accepted)
            EXPECT_EQ(GetDoubleArrayElem(AnalysisSelection.values, 0), std::atof(c.text)) << c.text;
        else
            EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{refused}) << c.text;
    }
    SetItemDoubleVar(0.0, VRG_PlyAngle, options);
    AppEdit_SetText("90", AppGetControl(Opened(), 136));
    RecordedMessages().clear();
    Click(DLG_OK);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{refused});
    EXPECT_EQ(Option(VRG_PlyAngle), 0.0);
    EXPECT_EQ(GetDoubleArrayElem(AnalysisSelection.values, 0), 89.5);
}

// Strength properties show the criterion of the ply's class and enable the
// options; stiffness properties blank the label and disable them.
TEST_F(CarpetSpecTest, TheCriterionLabelFollowsTheProperty)
{
    Open();
    EXPECT_EQ(Text(100), " ");
    EXPECT_FALSE(Enabled(357));
    Pick(577, 9);
    EXPECT_EQ(Text(100), FailureCriterionName(CRIT_MAX_STRESS));
    EXPECT_TRUE(Enabled(357));
    Pick(577, 0);
    EXPECT_FALSE(Enabled(357));
}

// A case without fibre-reinforced plies cannot run.
TEST_F(CarpetSpecTest, WithoutFibreReinforcedPliesOkIsDisabled)
{
    SetItemIntVar(VRP_Physical, 3, plyA);
    Open();
    EXPECT_EQ(ComboRows(202), std::vector<std::string>{"No applicable plies in the case"});
    EXPECT_FALSE(Enabled(DLG_OK));
}

} // namespace
