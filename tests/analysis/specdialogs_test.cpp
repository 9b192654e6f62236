// The strength and behaviour specifications and the selection helpers
// driven headless.
#include "spec_fixture.h"

#include <cfloat>

namespace {

class StrengthDialogTest : public SpecDialogTest {};

// The environment is optional: empty fields store the undefined values;
// FPF and DLF set VRG_DLF; metal-sandwich laminates use kind and slot 53.
TEST_F(StrengthDialogTest, EnvironmentAndFailureTypeAreStored)
{
    AddMacro(51, 1, "fpf");
    AddMacro(52, 1, "dlf");
    AddMacro(53, 1, "sandwich");
    SetItemDoubleVar(20.0, VRG_env_temp, options);
    Open<LamStrengthDlgProc>("DEFLAMSTRENGTH", IT_LAMINATE);
    EXPECT_EQ(Text(120), FormatTxiText(TXI_FMT_TEMP, GetUnitLabel(QC_TEMPERATURE)));
    EXPECT_EQ(Text(121), "20");
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"fpf"});
    Type(121, "");
    EXPECT_EQ(GetItemDoubleVar(VRG_env_temp, options), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRG_env_moist, options), DBL_MAX);
    Type(123, "0.5");
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRG_env_moist, options), 0.005); // typed in percent
    Press(554);
    EXPECT_EQ(OptionInt(VRG_DLF), 1);
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"dlf"});
    RecordedMessages().clear();
    Type(121, "abc");
    EXPECT_FALSE(MessageRecorder::Lines().empty());
    EXPECT_TRUE(Focused(Opened(), 121));
    Click(DLG_CANCEL);

    Opened() = nullptr;
    SetItemIntVar(VRL_Type, 3, laminate);
    Open<LamStrengthDlgProc>("DEFLAMSTRENGTH", IT_MS_LAMINATE);
    EXPECT_TRUE(Checked(554));
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"sandwich"});
    Press(549);
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"sandwich"});
    EXPECT_EQ(OptionInt(VRG_DLF), 0);
}

// OK without a selected laminate opens the selection instead of running.
TEST_F(StrengthDialogTest, OkWithoutLaminatesOpensTheSelection)
{
    ClearArray(AnalysisSelection.laminates);
    Open<LamStrengthDlgProc>("DEFLAMSTRENGTH", IT_LAMINATE);
    bool selectionShown = false;
    DriveModals({[&](kvDialog* dialog) {
        selectionShown = true;
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    }});
    Click(DLG_OK);
    EXPECT_TRUE(selectionShown);
}

class BehaviorDialogTest : public SpecDialogTest {};

// A p-laminate opens in range mode over 0 to 100 percent; one laminate gives
// Vplayer macros.
TEST_F(BehaviorDialogTest, APLaminateOpensInRangeMode)
{
    AddMacro(26, 14, "over p");
    AddMacro(26, 1, "one p");
    Open<BehaviorSpecDlgProc>("DEFPLAM25DDLG", IT_P_LAMINATE);
    EXPECT_EQ(AppGetWindowTitle(Opened()), "P-laminate 2.5D behavior - analysis specification");
    EXPECT_EQ(Text(358), "50");
    AppDeliverPostedMessages();
    ASSERT_EQ(AnalysisSelection.values->count, 101);
    EXPECT_EQ(GetDoubleArrayElem(AnalysisSelection.values, 100), 100.0);
    EXPECT_EQ(Text(341), "0 to 100 step 1");
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"over p"});
}

// The ply dialog over its default range gives 91 values and Vangle; two
// plies as the variable give VplyPangle, Switch VanglePply.
TEST_F(BehaviorDialogTest, PlyRangesAndTheirViewTypes)
{
    AddMacro(62, 12, "over theta");
    AddMacro(62, 15, "plies by theta");
    AddMacro(62, 16, "theta by ply");
    Open<BehaviorSpecDlgProc>("DEFPLY2DDLG", IT_PLY);
    EXPECT_EQ(Text(435), "Plies");
    Press(490);
    ASSERT_EQ(AnalysisSelection.values->count, 91);
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"over theta"});
    Select(&AnalysisSelection.plies, {plyA, plyB});
    Press(490);
    EXPECT_EQ(Text(353), Txi(TXI_ITEM_PLY));
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"theta by ply"});
    Click(356);
    EXPECT_EQ(Text(341), Txi(TXI_ITEM_PLY));
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"plies by theta"});
}

// A theta laminate starts from its own single value 45; the laminate angle
// refuses 95.
TEST_F(BehaviorDialogTest, ThetaLaminateStartsAtFortyFive)
{
    Open<BehaviorSpecDlgProc>("DEFPLY2DDLG", IT_THETA_LAMINATE);
    EXPECT_EQ(Text(358), "45");
    EXPECT_EQ(Text(136), "theta (°)");
    AppDeliverPostedMessages();
    EXPECT_TRUE(Checked(490));
    Press(489);
    RecordedMessages().clear();
    Type(358, "95");
    EXPECT_TRUE(Said(Txi(TXI_GEN_INVALID_PLYANGLE)));
}

class SelectionHelperTest : public SpecDialogTest {};

// FillComboWithItems: a filter that rejects the first laminate and an empty
// selection give the selection the first listed laminate, which is current.
TEST_F(SelectionHelperTest, TheComboSelectsTheFirstListedItem)
{
    Handle second = BuildLaminate("L2", {"A"});
    Open<LamStrengthDlgProc>("DEFLAMSTRENGTH", IT_LAMINATE);
    Array* selection = CreateArray(0, SK_HND_TBL);
    static Handle rejected;
    rejected = laminate;
    const int listed = FillComboWithItems(Opened(), 1137, IT_LAMINATE, selection,
                                          [](Handle item) { return item == rejected ? 1 : 0; });
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(GetHandleArrayElem(selection, 0), second);
    EXPECT_EQ(AppCombo_GetText(AppGetControl(Opened(), 1137)).value_or(""), "L2");
    DeleteArray(&selection);
}

// SelectSpecObjectsDialog: an empty choice and several laminates where the
// dimensions are taken are refused and the old selection stays; a filter
// that rejects every load empties list 214 but not the selection.
TEST_F(SelectionHelperTest, SelectionsAreRefusedWithTheirReasons)
{
    Handle second = BuildLaminate("L2", {"A"});
    Open<LamStrengthDlgProc>("DEFLAMSTRENGTH", IT_LAMINATE);
    auto choose = [](std::vector<const char*> names) {
        return [names](kvDialog* dialog) {
            kvWidget* chosen = AppGetControl(dialog, 224);
            while (AppListBox_Count(chosen) > 1) {
                AppListBox_Select(0, chosen);
                AppDispatchMessage(AnyWidget(dialog), 221, EV_CLICKED);
            }
            kvWidget* candidates = AppGetControl(dialog, 106);
            for (const char* name : names) {
                AppListBox_Select(AppListBox_FindText(name, candidates), candidates);
                AppDispatchMessage(AnyWidget(dialog), 220, EV_CLICKED);
            }
            AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
        };
    };
    DriveModals({choose({})});
    EXPECT_EQ(SelectSpecObjectsDialog(Opened(), 350, nullptr, 1, 0, 0), 0);
    EXPECT_TRUE(Said(Txi(TXI_GEN_SELECT_SOMETHING)));
    ASSERT_EQ(AnalysisSelection.laminates->count, 1);

    DriveModals({choose({"L1", "L2"})});
    EXPECT_EQ(SelectSpecObjectsDialog(Opened(), 350, nullptr, 1, 2, 3), 0);
    EXPECT_TRUE(Said(Txi(TXI_GEN_SELECT_ONLY_ONE)));
    EXPECT_EQ(AnalysisSelection.laminates->count, 1);

    DriveModals({choose({"L1", "L2"})});
    EXPECT_EQ(SelectSpecObjectsDialog(Opened(), 350, nullptr, 1, 1, 3), 1);
    ASSERT_EQ(AnalysisSelection.laminates->count, 2);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.laminates, 1), second);

    FillSpecSelectionLists(Opened(), [](Handle) { return 1; });
    EXPECT_EQ(ListRows(206), (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(AnalysisSelection.loadings->count, 1);
}

// The theta list: a reversed range is reordered in place, a range without
// step gives from and to, and a step of 0 gives from alone.
TEST_F(SelectionHelperTest, ThetaListsFromRanges)
{
    struct Case {
        BehaviorParamRange range;
        std::vector<double> values;
        BehaviorParamRange after;
    };
    const Case cases[] = {
        {{30, -30, 30}, {-30, 0, 30}, {-30, 30, 30}},
        {{10, 40, DBL_MAX}, {10, 40}, {10, 40, DBL_MAX}},
        {{10, 40, 0}, {10}, {10, 40, 0}},
        {{10, DBL_MAX, 5}, {10}, {10, DBL_MAX, 5}},
    };
    for (const Case& c : cases) {
        BehaviorParamRange range = c.range;
        SetThetaListFromRange(&range);
        std::vector<double> values;
        for (int i = 0; i < AnalysisSelection.values->count; ++i)
            values.push_back(GetDoubleArrayElem(AnalysisSelection.values, i));
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(range.from, c.after.from);
        EXPECT_EQ(range.to, c.after.to);
        EXPECT_EQ(range.step, c.after.step);
    }
    SetThetaListFromRange(nullptr);
    EXPECT_EQ(AnalysisSelection.values->count, 0);
}

} // namespace
