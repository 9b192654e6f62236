// The laminate sensitivity to ply properties driven headless: tolerances by
// ply and property written into the laminate, the checks of OK, and
// tolerances that stay with their ply in a case of many plies.
#include "spec_fixture.h"

#include <cfloat>
#include <cstdio>
#include <string>

namespace {

class SensPlyPropTest : public SpecDialogTest {
protected:
    void TearDown() override
    {
        for (int kind : {29, 30})
            RegisterAnalysisSpecOpener(kind, nullptr);
        SpecDialogTest::TearDown();
    }
    static void Pick(int id, int row)
    {
        if (id == 202) {
            AppListBox_Select(row, AppGetControl(Opened(), id));
            AppDispatchMessage(AnyWidget(Opened()), id, EV_SELECTION);
        } else {
            AppCombo_SetIndex(AppGetControl(Opened(), id), row);
            AppDispatchMessage(AnyWidget(Opened()), id, EV_COMBO_PICKED);
        }
    }
    static std::vector<double> Table(Handle item, int var)
    {
        std::vector<double> values;
        for (int i = 0; i < GetItemTblCount(var, item); ++i)
            values.push_back(GetItemDoubleTblVar(var, item, i));
        return values;
    }
    // A modulus typed in the display unit, in SI.
    static double Modulus(double shown) { return ConvertFromUnit(GetVarQuantity(VRP_E_1), shown); }
    void Open() { SpecDialogTest::Open<LamSensPlyPropDlgProc>("DEFLAMSENPLP", 0); }
};

// Tolerances follow the ply and the property; every apply writes the
// property, the ply names and each row's tolerances (0 where not given).
TEST_F(SensPlyPropTest, TolerancesAreKeptByPlyAndPropertyAndWritten)
{
    Open();
    EXPECT_EQ(ListRows(202), (std::vector<std::string>{"a A", "b B"}));
    EXPECT_EQ(AppCombo_GetText(AppGetControl(Opened(), 568)).value_or(""), "E_1");
    EXPECT_EQ(Text(573), GetUnitLabel(GetVarQuantity(VRP_E_1)));
    Type(569, "5");
    Type(570, "10");
    Pick(202, 1);
    EXPECT_EQ(Text(569), "");
    Type(570, "2");
    EXPECT_EQ(GetItemIntVar(laminate, VRL_Variable), VRP_E_1);
    EXPECT_STREQ(GetItemStrTblVar(VRL_PlyName, laminate, 0), "A");
    EXPECT_STREQ(GetItemStrTblVar(VRL_PlyName, laminate, 1), "B");
    EXPECT_EQ(Table(laminate, VRL_TolMin), (std::vector<double>{Modulus(5), 0.0}));
    EXPECT_EQ(Table(laminate, VRL_TolMax), (std::vector<double>{Modulus(10), Modulus(2)}));

    // Another property starts without tolerances; the first ones are kept.
    Pick(568, 1);
    EXPECT_EQ(GetItemIntVar(laminate, VRL_Variable), VRP_E_2);
    EXPECT_EQ(Text(570), "");
    EXPECT_EQ(Table(laminate, VRL_TolMax), (std::vector<double>{0.0, 0.0}));
    Pick(568, 0);
    EXPECT_EQ(Text(570), "2");
    Pick(202, 0);
    EXPECT_EQ(Text(569), "5");
    EXPECT_EQ(Text(570), "10");
}

// The value label shows the ply's value in the display unit, "-" when the
// ply has none.
TEST_F(SensPlyPropTest, TheValueLabelShowsThePlysValue)
{
    SetItemDoubleVar(DBL_MAX, VRP_E_1, plyB);
    Open();
    char expected[32];
    std::snprintf(expected, sizeof expected, "%g", ConvertToUnit(GetVarQuantity(VRP_E_1), CarbonEpoxy.E1));
    EXPECT_EQ(Text(572), expected);
    Pick(202, 1);
    EXPECT_EQ(Text(572), "-");
}

// OK refuses a laminate without tolerances and a tolerance that takes the
// value outside its quantity's limits, showing the refused ply with the
// focus on the failing field.
TEST_F(SensPlyPropTest, OkRefusesMissingAndOutOfRangeTolerances)
{
    AddMacro(29, 1, "ply property study");
    Open();
    RecordedMessages().clear();
    Click(DLG_OK);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"No tolerances given"});

    const int quantity = GetVarQuantity(VRP_E_1);
    double minimum = DBL_MAX, maximum = DBL_MAX;
    GetQuantityLimits(quantity, &minimum, &maximum);
    ASSERT_NE(minimum, DBL_MAX);
    // A minus tolerance past the value by one display unit.
    char tooMuch[32];
    std::snprintf(tooMuch, sizeof tooMuch, "%g", ConvertToUnit(quantity, CarbonEpoxy.E1 - minimum) + 1.0);
    Type(569, tooMuch);
    Pick(202, 1);
    Type(569, "1");
    RecordedMessages().clear();
    Click(DLG_OK);
    const char* unit = GetUnitLabel(quantity);
    EXPECT_EQ(MessageRecorder::Lines(),
              std::vector<std::string>{FormatTxiText(TXI_FMT_OUT_OF_RANGE, ConvertToUnit(quantity, minimum),
                                                     ConvertToUnit(quantity, maximum), unit)});
    EXPECT_EQ(DlgGetListSelectionText(Opened(), 202).value_or(""), "a A");
    EXPECT_TRUE(Focused(Opened(), 569));
    EXPECT_EQ(Text(569), tooMuch);
}

// In a case of 30 plies every ply keeps its tolerances, also after a ply
// before them in the case is deleted.
TEST_F(SensPlyPropTest, ManyPliesKeepTheirTolerancesWhenAPlyIsDeleted)
{
    Handle extra = MakePly("X");
    std::vector<std::string> names;
    for (int i = 1; i <= 30; ++i) {
        names.push_back("P" + std::to_string(i));
        MakePly(names.back().c_str());
    }
    Handle thirty = MakeLaminate("L30");
    for (const std::string& name : names)
        Layer(name.c_str(), 0.0);
    Mark(MOD_STOP);
    Select(&AnalysisSelection.laminates, {thirty});
    Open();
    ASSERT_EQ(ListRows(202).size(), 30u);
    for (int row = 0; row < 30; ++row) {
        Pick(202, row);
        Type(569, std::to_string(row + 1).c_str());
    }
    Click(DLG_CANCEL);
    DeleteStoreItem(extra);
    Open();
    std::vector<double> expected;
    for (int row = 0; row < 30; ++row)
        expected.push_back(Modulus(row + 1));
    EXPECT_EQ(Table(thirty, VRL_TolMin), expected);
    Pick(202, 29);
    EXPECT_EQ(Text(569), "30");
}

} // namespace
