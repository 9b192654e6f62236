// The laminate sensitivity to layer orientations driven headless: the
// orientation list, the tolerances and their checks, the analysis-type
// switch without loads, and the change check between runs.
#include "spec_fixture.h"

#include "support/scratch.h"

#include <cfloat>

namespace {

class SensOrientTest : public SpecDialogTest {
protected:
    void TearDown() override
    {
        for (int kind : {32, 33})
            RegisterAnalysisSpecOpener(kind, nullptr);
        SpecDialogTest::TearDown();
    }
    // A laminate of ply A at the angles.
    static Handle Angles(const char* name, std::initializer_list<double> angles)
    {
        Handle item = MakeLaminate(name);
        for (double angle : angles)
            Layer("A", angle);
        Mark(MOD_STOP);
        return item;
    }
    static void PickRow(int row)
    {
        AppListBox_Select(row, AppGetControl(Opened(), 135));
        AppDispatchMessage(AnyWidget(Opened()), 135, EV_SELECTION);
    }
    static std::vector<double> Table(Handle item, int var)
    {
        std::vector<double> values;
        for (int i = 0; i < GetItemTblCount(var, item); ++i)
            values.push_back(GetItemDoubleTblVar(var, item, i));
        return values;
    }
    ScratchFolder folder;
};

// The list shows the laminate's own orientations, by absolute value with
// each positive before its negative.
TEST_F(SensOrientTest, TheListShowsTheLaminatesOwnOrientations)
{
    const struct {
        std::initializer_list<double> angles;
        std::vector<std::string> rows;
    } cases[] = {
        {{0, 45, -45, 90, 90, -45, 45, 0}, {"0", "45", "-45", "90"}},
        {{30, -30, -30, 30}, {"30", "-30"}},
        {{-60, 0, 15}, {"0", "15", "-60"}},
    };
    for (const auto& c : cases) {
        Handle item = Angles("S", c.angles);
        Select(&AnalysisSelection.laminates, {item});
        Open<LamSensOrientDlgProc>("DEFLAMSENLOR", 0);
        EXPECT_EQ(ListRows(135), c.rows);
        EXPECT_EQ(DlgGetListSelectionText(Opened(), 135).value_or(""), c.rows.front());
        Click(DLG_CANCEL);
        Opened() = nullptr;
        DeleteStoreItem(item);
    }
}

// Tolerances follow the selected entry, are written into the laminate at
// every apply, and OK refuses none given and one outside 0 to 90.
TEST_F(SensOrientTest, TolerancesAreWrittenAndChecked)
{
    Handle quasi = Angles("Q", {0, 45, -45, 90, 90, -45, 45, 0});
    Select(&AnalysisSelection.laminates, {quasi});
    AddMacro(32, 1, "orientation study", folder.Write("m.kmf", "\"study\"\n"));
    Open<LamSensOrientDlgProc>("DEFLAMSENLOR", 0);
    EXPECT_EQ(Text(569), "0");
    RecordedMessages().clear();
    Click(DLG_OK);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"No tolerances given"});

    Type(569, "2");
    PickRow(2);
    Type(569, "95");
    PickRow(3);
    Type(569, "1.5");
    EXPECT_EQ(Table(quasi, VRL_ThetaSen), (std::vector<double>{0, 45, -45, 90}));
    EXPECT_EQ(Table(quasi, VRL_Tolerance), (std::vector<double>{2, 0, 95, 1.5}));
    RecordedMessages().clear();
    Click(DLG_OK);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{Txi(TXI_GEN_INVALID_PLYANGLE1)});
    EXPECT_EQ(DlgGetListSelectionText(Opened(), 135).value_or(""), "-45");
    EXPECT_EQ(Text(569), "95");

    // Back to the first entry: its tolerance shows again.
    Type(569, "3");
    PickRow(0);
    EXPECT_EQ(Text(569), "2");
    EXPECT_EQ(Table(quasi, VRL_Tolerance), (std::vector<double>{2, 0, 3, 1.5}));
}

// In a case without loads OK follows the analysis type: enabled for the
// 2.5D behaviour, disabled for failure.
TEST_F(SensOrientTest, WithoutLoadsOkFollowsTheAnalysisType)
{
    DeleteStoreItem(loading);
    DeleteArray(&AnalysisSelection.loadings);
    Open<LamSensOrientDlgProc>("DEFLAMSENLOR", 0);
    EXPECT_EQ(MacroTitles().size(), 0u);
    kvWidget* loads = AppGetControl(Opened(), 214);
    EXPECT_EQ(AppCombo_GetText(loads).value_or(""), "No loads in the active case");
    EXPECT_FALSE(Enabled(DLG_OK));
    EXPECT_FALSE(Enabled(214));
    Press(347);
    EXPECT_FALSE(Enabled(DLG_OK));
    EXPECT_TRUE(Enabled(357));
    Press(571);
    EXPECT_TRUE(Enabled(DLG_OK));
    EXPECT_FALSE(Enabled(357));
}

// A second run without change keeps the computed flag; a changed tolerance
// or analysis type clears it.
TEST_F(SensOrientTest, AChangeSinceTheLastRunClearsTheComputedFlag)
{
    Handle cross = Angles("X", {0, 90, 90, 0});
    Select(&AnalysisSelection.laminates, {cross});
    AddMacro(32, 1, "behaviour", folder.Write("b.kmf", "\"b\"\n"));
    AddMacro(33, 1, "failure", folder.Write("f.kmf", "\"f\"\n"));
    Open<LamSensOrientDlgProc>("DEFLAMSENLOR", 0);
    Type(569, "5");
    Click(DLG_OK);
    SetItemIntVar(VRG_IsComputed, 1, options);
    Click(DLG_OK);
    EXPECT_EQ(OptionInt(VRG_IsComputed), 1);
    Type(569, "4");
    EXPECT_EQ(OptionInt(VRG_IsComputed), 0);
    Click(DLG_OK);
    SetItemIntVar(VRG_IsComputed, 1, options);
    Press(347);
    EXPECT_EQ(OptionInt(VRG_IsComputed), 0);
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"failure"});
}

} // namespace
