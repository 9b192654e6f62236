// Tests of the item information texts and of the View results command.
#include "laminate/laminate_fixture.h"
#include "support/messages.h"

#include "casefile/casefile.h"
#include "gui/app.h"
#include "gui/gui.h"

#include <string>

namespace {

class ItemInfoTest : public LaminateTest {
protected:
    void TearDown() override
    {
        AppHooks.dialogShown = nullptr;
        LaminateTest::TearDown();
    }

    // The number as the information texts show it: in the selected unit and
    // number format of the quantity, with the unit label.
    static std::string Shown(double internalValue, int quantity)
    {
        char text[64];
        snprintf(text, sizeof text, GetUnitFormat(quantity), internalValue / GetUnitFactor(quantity));
        return std::string(text) + " " + GetUnitLabel(quantity);
    }
};

TEST_F(ItemInfoTest, ACaseCommentFillsTwoLinesOfEightyCharacters)
{
    std::string comment(200, 'x');
    comment[10] = '\n';
    SetItemStringVar(VRC_Comment, GetCurrentItem(IT_CASE), comment.c_str());
    const ItemInfoTexts& texts = FormatItemInfoText(IT_CASE);
    ASSERT_EQ(texts.line1.size(), 80u);
    EXPECT_EQ(texts.line1[10], ' ');
    EXPECT_EQ(texts.line2, std::string(80, 'x'));
}

TEST_F(ItemInfoTest, APlyShowsItsPriceOrItsTimeOnTheThirdLine)
{
    Handle ply = MakePly("P");
    SetItemIntVar(VRP_Physical, 4, ply);
    SetItemIntVar(VRP_Mechanical, 4, ply);
    SetItemDoubleVar(DBL_MAX, VRP_rho, ply);
    SetItemDoubleVar(DBL_MAX, VRP_m_A, ply);
    SetItemTimeVar(VRP_Time, ply, 1000000000);
    const std::string time = GetItemTimeStr(VRP_Time, ply);
    const ItemInfoTexts& plain = FormatItemInfoText(IT_PLY);
    EXPECT_EQ(plain.title, std::string(GetItemTypeCaption(IT_PLY, 0)) + ": P");
    EXPECT_EQ(plain.line3, time);
    EXPECT_EQ(plain.line4, "");
    EXPECT_EQ(plain.line2.rfind("t=" + Shown(CarbonEpoxy.t, 74), 0), 0u) << plain.line2;

    SetItemDoubleVar(12.5, VRP_Price, ply);
    SetItemIntVar(VRP_PriceUnit, 1, ply);
    const ItemInfoTexts& priced = FormatItemInfoText(IT_PLY);
    EXPECT_EQ(priced.line3.rfind("Price=", 0), 0u) << priced.line3;
    EXPECT_NE(priced.line3.find("/m²"), std::string::npos) << priced.line3;
    EXPECT_EQ(priced.line4, time);
}

TEST_F(ItemInfoTest, AMatrixJoinsDensityAndPrice)
{
    Handle matrix = CreateStoreItem(IT_MATRIX);
    SetItemStringVar(VRMA_Name, matrix, "M");
    SetItemDoubleVar(1200.0, VRMA_rho, matrix);
    EXPECT_EQ(FormatItemInfoText(IT_MATRIX).line2, "rho=" + Shown(1200.0, 12));
    SetItemDoubleVar(3.0, VRMA_Price, matrix);
    SetItemIntVar(VRMA_PriceUnit, 0, matrix);
    const std::string line2 = FormatItemInfoText(IT_MATRIX).line2;
    EXPECT_EQ(line2.rfind("rho=" + Shown(1200.0, 12) + ";Price=", 0), 0u) << line2;
    EXPECT_EQ(line2.substr(line2.size() - 3), "/kg");
    SetItemDoubleVar(DBL_MAX, VRMA_rho, matrix);
    EXPECT_EQ(FormatItemInfoText(IT_MATRIX).line2.rfind("Price=", 0), 0u);
}

TEST_F(ItemInfoTest, BoundaryConditionEdgesAndCorners)
{
    Handle bcond = CreateStoreItem(IT_BCOND);
    SetItemIntVar(VRBC_Type, 1, bcond);
    const int conditions[] = {63, 63, 7, 0, 0, 7, 0, 0};
    for (int i = 0; i < 8; ++i)
        SetItemIntTblVar(VRBC_Condition, i, bcond, conditions[i]);
    const ItemInfoTexts& texts = FormatItemInfoText(IT_CPLATEBCOND);
    EXPECT_EQ(texts.line1, "Edge:CCSF;Corner:FXFF;");
    EXPECT_EQ(texts.title.rfind(GetTxiText(TXI_ITEM_CPLATEBCOND), 0), 0u) << texts.title;
}

TEST_F(ItemInfoTest, MechanicalJointFasteners)
{
    Handle joint = CreateStoreItem(IT_MJOINT);
    SetItemDoubleVar(0.1, VRMJ_Length, joint);
    SetItemIntVar(VRMJ_n, 3, joint);
    for (int i = 0; i < 3; ++i)
        SetItemDoubleTblVar(i, 0.006, VRMJ_d, joint);
    const std::string length = "L=" + Shown(0.1, 32);
    EXPECT_EQ(FormatItemInfoText(IT_MJOINT).line2, length + "; 3 fasteners (d=" + Shown(0.006, 32) + ")");
    SetItemDoubleTblVar(2, 0.008, VRMJ_d, joint);
    EXPECT_EQ(FormatItemInfoText(IT_MJOINT).line2, length + "; 3 fasteners");
    SetItemIntVar(VRMJ_n, 1, joint);
    EXPECT_EQ(FormatItemInfoText(IT_MJOINT).line2, length + "; 1 fastener  (d=" + Shown(0.006, 32) + ")");
    SetItemIntVar(VRMJ_n, 10, joint);
    EXPECT_EQ(FormatItemInfoText(IT_MJOINT).line2, length);
}

TEST_F(ItemInfoTest, ALoadingListsItsConstantAndVariableParts)
{
    Handle load = CreateStoreItem(IT_LOADING);
    SetItemStringVar(VRD_Name, load, "Load");
    SetItemIntVar(VRD_Type, 2, load);
    Handle constant = CreateStoreItem(IT_LOADPART);
    SetItemIntVar(VRD_Part, 1, constant);
    SetItemDoubleVar(80.0, VRD_tt, constant);
    SetCurrentItem(load);
    Handle variable = CreateStoreItem(IT_LOADPART);
    SetItemIntVar(VRD_Part, 0, variable);
    SetItemDoubleVar(1000.0, VRD_f1, variable);
    SetCurrentItem(load);
    const std::string line2 = FormatItemInfoText(IT_LOADING).line2;
    const std::string suffix = ";Const.;T;Var.;E";
    ASSERT_GT(line2.size(), suffix.size());
    EXPECT_EQ(line2.substr(line2.size() - suffix.size()), suffix) << line2;
}

TEST_F(ItemInfoTest, NoCurrentItemLeavesEveryTextEmpty)
{
    const ItemInfoTexts& texts = FormatItemInfoText(IT_PLATE);
    EXPECT_TRUE(texts.title.empty() && texts.line1.empty() && texts.line2.empty() && texts.line3.empty());
    ShowDialogItemInfo(IT_PLATE, nullptr);
}

TEST_F(ItemInfoTest, ViewResultsWithoutMacroKeepsTheSelection)
{
    Handle a = MakePly("A");
    Handle b = MakePly("B");
    Array* selection = CreateArray(0, SK_HND_TBL);
    SetHandleArrayElem(0, selection, a);
    SetHandleArrayElem(1, selection, b);
    MessageRecorder recorder;
    ShowObjectResults(nullptr, IT_PLY, selection);
    ASSERT_FALSE(RecordedMessages().empty());
    EXPECT_NE(RecordedMessages().back().find("No result macro for this operation"), std::string::npos);
    Array* plies = GetTypeSelectionList(IT_PLY);
    ASSERT_NE(plies, nullptr);
    ASSERT_EQ(plies->count, 2);
    EXPECT_EQ(GetHandleArrayElem(plies, 1), b);
    EXPECT_EQ(GetCurrentItem(IT_PLY), a);
    DeleteArray(&selection);
}

TEST_F(ItemInfoTest, ViewResultsWithNothingSelectedAsksForObjects)
{
    Handle plate = CreateStoreItem(IT_PLATE);
    SetItemStringVar(VRT_Name, plate, "T");
    Array* none = CreateArray(0, SK_HND_TBL);
    int shown = 0;
    AppHooks.dialogShown = [&](kvDialog* dialog) {
        ++shown;
        AppListBox_Select(0, AppGetControl(dialog, 106));
        AppDispatchMessage(AnyWidget(dialog), 220, EV_CLICKED);
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
    };
    {
        MessageRecorder recorder;
        ShowObjectResults(nullptr, IT_PLATE, none);
        EXPECT_EQ(shown, 1);
        ASSERT_FALSE(RecordedMessages().empty());
        EXPECT_NE(RecordedMessages().back().find("No result macro for this operation"), std::string::npos);
    }
    // Cancel ends silently; a specification without selection does nothing.
    AppHooks.dialogShown = [&](kvDialog* dialog) { AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED); };
    MessageRecorder recorder;
    ShowObjectResults(nullptr, IT_PLATE, none);
    ShowObjectResults(nullptr, IT_PANEL_SPEC, none);
    EXPECT_TRUE(RecordedMessages().empty());
    DeleteArray(&none);
}

} // namespace
