// The laminate sensitivity to ply properties driven headless: tolerances by
// ply and property written into the laminate, the checks of OK, and
// tolerances that stay with their ply in a case of many plies.
#include "batch_lines.h"
#include "report_lines.h"
#include "spec_fixture.h"

#include "rules/rules.h"
#include "support/failuresetup.h"
#include "support/scratch.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <optional>
#include <string>

namespace {

const std::string ShippedFolder = KORVAN_TEST_DATA_DIR "/../../data";

std::optional<std::string> ShippedRules(int index)
{
    return index == 0 ? std::optional<std::string>(ShippedFolder + "/rules") : std::nullopt;
}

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

namespace {

const PlyConstants Glass = {40e9, 8e9, 4e9, 0.25, 0.25e-3};

// A modulus in SI as the page shows it, in the display unit.
double Shown(double modulus)
{
    return ConvertToUnit(QC_MODULUS, modulus);
}

PlyConstants WithE1(PlyConstants k, double e1)
{
    k.E1 = e1;
    return k;
}

// E_x of the symmetric laminate [C 0 / G 90]s by laminate theory:
// A = sum 2 Qbar t, E_x = 1 / (h a11) with a = A^-1.
double CrossPlyEx(const PlyConstants& c, const PlyConstants& g)
{
    std::array<double, 9> A{};
    for (const auto& [k, angle] : {std::pair{c, 0.0}, std::pair{g, 90.0}}) {
        const std::array<double, 9> q = QbarAt(k, angle);
        for (int i = 0; i < 9; ++i)
            A[i] += 2.0 * q[i] * k.t;
    }
    const double h = 2.0 * (c.t + g.t);
    const double det = A[0] * (A[4] * A[8] - A[5] * A[7]) - A[1] * (A[3] * A[8] - A[5] * A[6]) +
                       A[2] * (A[3] * A[7] - A[4] * A[6]);
    return det / (h * (A[4] * A[8] - A[5] * A[7]));
}

// The ply-property reports from the shipped macro files, found by their
// headers as the program finds them, run through the dialog with the
// shipped rules.
class SensPlyPropReportTest : public SensPlyPropTest {
protected:
    void SetUp() override
    {
        SensPlyPropTest::SetUp();
        for (const char* file : {"lamsen_ppro25d.kmf", "lamsen_pprofpf.kmf"})
            MacroRegistry.push_back(MacroFileEntry{0, -1, ShippedFolder + "/macros/" + file, {}, {}});
        ASSERT_EQ(LoadMacroHeaders(2), 2);
        ASSERT_EQ(CreateClipsEnvironment(), 0);
        ClearClipsEnvironment();
        SetClipsPathSource(ShippedRules);
        carbon = MakePly("C");
        glass = MakePly("G", Glass);
        studied = MakeLaminate("S");
        for (const auto& [ply, angle] : {std::pair{"C", 0.0}, {"G", 90.0}, {"G", 90.0}, {"C", 0.0}})
            Layer(ply, angle);
        Mark(MOD_STOP);
        Select(&AnalysisSelection.laminates, {studied});
    }
    void TearDown() override
    {
        SetClipsPathSource(nullptr);
        ForcedMacroOutputFile.clear();
        SensPlyPropTest::TearDown();
    }
    // E_1 tolerances typed in the display unit: C minus and plus, G both.
    void TypeTolerances(double minusC, double plusC, double bothG)
    {
        auto shown = [](double si) { return std::to_string(ConvertToUnit(GetVarQuantity(VRP_E_1), si)); };
        Type(569, shown(minusC).c_str());
        Type(570, shown(plusC).c_str());
        Pick(202, 1);
        Type(569, shown(bothG).c_str());
        Type(570, shown(bothG).c_str());
    }
    // OK with the page written to the file; the page, with no message
    // shown on the way.
    std::string RunToPage()
    {
        ForcedMacroOutputFile = folder.path() + "/page.txt";
        RecordedMessages().clear();
        Click(DLG_OK);
        EXPECT_TRUE(MessageRecorder::Lines().empty()) << ::testing::PrintToString(MessageRecorder::Lines());
        return ReadPage(ForcedMacroOutputFile);
    }
    Handle carbon = nullptr, glass = nullptr, studied = nullptr;
    ScratchFolder folder;
};

// The 2.5D report prints the nominal, smallest and largest E_x: those of
// the laminates at the tolerance corners by laminate theory.
TEST_F(SensPlyPropReportTest, TheBehaviourReportPrintsTheExtremesOfTheCornerLaminates)
{
    Open();
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"Sensitivity to a ply property"});
    const double minusC = 10e9, plusC = 20e9, tolG = 5e9;
    TypeTolerances(minusC, plusC, tolG);
    const std::string page = RunToPage();

    double low = DBL_MAX, high = -DBL_MAX;
    for (double dC : {-minusC, plusC})
        for (double dG : {-tolG, tolG}) {
            const double ex = CrossPlyEx(WithE1(CarbonEpoxy, CarbonEpoxy.E1 + dC), WithE1(Glass, Glass.E1 + dG));
            low = std::min(low, ex);
            high = std::max(high, ex);
        }
    // Moduli print in the display unit.
    const std::vector<std::string> row = RowWords(page, "E_x");
    ASSERT_EQ(row.size(), 7u) << page;
    EXPECT_EQ(row[1], GetUnitLabel(QC_MODULUS));
    ExpectRelative(RowNumber(row, 2), Shown(CrossPlyEx(CarbonEpoxy, Glass)), 1e-5, 0.0, "nominal E_x");
    ExpectRelative(RowNumber(row, 3), Shown(low), 1e-5, 0.0, "smallest E_x");
    ExpectRelative(RowNumber(row, 4), Shown(high), 1e-5, 0.0, "largest E_x");
    EXPECT_EQ(row[5], "--");
    EXPECT_EQ(row[6], "++");
    // The property values of the laminate of smallest E_x, one per
    // toleranced ply, and the tolerances as given.
    const std::vector<std::string> first = RowWords(page, "1");
    ASSERT_EQ(first.size(), 3u) << page;
    ExpectRelative(RowNumber(first, 1), Shown(CarbonEpoxy.E1 - minusC), 1e-5, 0.0, "E_1 of C at min");
    ExpectRelative(RowNumber(first, 2), Shown(CarbonEpoxy.E1 + plusC), 1e-5, 0.0, "E_1 of C at max");
    const std::vector<std::string> tolerances = RowWords(page, "G");
    ASSERT_EQ(tolerances.size(), 4u) << page;
    EXPECT_EQ(tolerances[3], "yes");
    ExpectRelative(RowNumber(tolerances, 1), Shown(tolG), 1e-5, 0.0, "minus tolerance of G");
    EXPECT_NE(page.find(std::string("Varied property E_1 [") + GetUnitLabel(QC_MODULUS) + "]"), std::string::npos)
        << page;
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, carbon), CarbonEpoxy.E1);
}

// The failure report prints the smallest and largest first-ply failure
// reserve factor: those of the laminate with each corner's E_1 under the
// load, computed directly.
TEST_F(SensPlyPropReportTest, TheFailureReportPrintsTheReserveFactorsOfTheCornerLaminates)
{
    for (Handle ply : {carbon, glass}) {
        MakeUnidirectionalPly(ply);
        AddCarbonStrengthSets(ply);
    }
    SetPlainFailureOptions(options, CRIT_MAX_STRESS);
    AddVariableForces(loading, 100e3, 50e3);
    Open();
    Press(347);
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"Failure sensitivity to a ply property"});
    const double minusC = 60e9, plusC = 20e9, tolG = 15e9;
    TypeTolerances(minusC, plusC, tolG);
    const std::string page = RunToPage();

    auto directRF = [&](double dC, double dG) {
        SetItemDoubleVar(CarbonEpoxy.E1 + dC, VRP_E_1, carbon);
        SetItemDoubleVar(Glass.E1 + dG, VRP_E_1, glass);
        for (Handle ply : {carbon, glass})
            DeleteChildItems(ply, IT_PLYRES);
        Handle direct = MakeLaminate("Direct");
        for (const auto& [ply, angle] : {std::pair{"C", 0.0}, {"G", 90.0}, {"G", 90.0}, {"C", 0.0}})
            Layer(ply, angle);
        Mark(MOD_STOP);
        return DirectRF(direct);
    };
    const double nominal = directRF(0.0, 0.0);
    double low = nominal, high = nominal;
    for (double dC : {-minusC, plusC})
        for (double dG : {-tolG, tolG}) {
            const double rf = directRF(dC, dG);
            low = std::min(low, rf);
            high = std::max(high, rf);
        }
    ASSERT_LT(low, high);
    const std::vector<std::string> rf = RowWords(page, "Reserve");
    ASSERT_EQ(rf.size(), 6u) << page;
    ExpectRelative(RowNumber(rf, 3), nominal, 1e-5, 0.0, "nominal RF");
    ExpectRelative(RowNumber(rf, 4), low, 1e-5, 0.0, "smallest RF");
    ExpectRelative(RowNumber(rf, 5), high, 1e-5, 0.0, "largest RF");
    // Margins of safety print in their display unit.
    const std::vector<std::string> margin = RowWords(page, "Margin");
    ASSERT_EQ(margin.size(), 7u) << page;
    ExpectRelative(RowNumber(margin, 4), ConvertToUnit(QC_MS, nominal - 1.0), 1e-5, 1e-6, "nominal MS");
    ExpectRelative(RowNumber(margin, 5), ConvertToUnit(QC_MS, low - 1.0), 1e-5, 1e-6, "smallest MS");
    EXPECT_NE(page.find("Load P1"), std::string::npos) << page;
}

// A batch run does the reports without a dialog: the tolerances the
// laminate holds (as read from a case) are studied inside the macros, and
// the pages print the extremes of the corner laminates with no error in the
// batch log.
TEST_F(SensPlyPropReportTest, ABatchRunPrintsBothReportsFromTheLaminatesTolerances)
{
    const double tolC = 10e9;
    SetItemIntVar(VRL_Variable, VRP_E_1, studied);
    SetItemStrTblVar(VRL_PlyName, studied, 0, "C");
    SetItemStrTblVar(VRL_PlyName, studied, 1, "G");
    for (int var : {VRL_TolMin, VRL_TolMax}) {
        SetItemDoubleTblVar(0, tolC, var, studied);
        SetItemDoubleTblVar(1, 0.0, var, studied);
    }
    for (Handle ply : {carbon, glass}) {
        MakeUnidirectionalPly(ply);
        AddCarbonStrengthSets(ply);
    }
    SetPlainFailureOptions(options, CRIT_MAX_STRESS);
    AddVariableForces(loading, 100e3, 50e3);
    const std::string log = RunBatchLinesIn(
        folder.path(), "select laminate S\ndo lamsen_ppro25d.kmf behaviour.txt\ndo lamsen_pprofpf.kmf failure.txt\n");
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    const std::string behaviour = ReadPage(folder.path() + "/behaviour.txt");
    const std::vector<std::string> row = RowWords(behaviour, "E_x");
    ASSERT_EQ(row.size(), 7u) << behaviour << log;
    ExpectRelative(RowNumber(row, 3), Shown(CrossPlyEx(WithE1(CarbonEpoxy, CarbonEpoxy.E1 - tolC), Glass)), 1e-5,
                   0.0, "smallest E_x");
    ExpectRelative(RowNumber(row, 4), Shown(CrossPlyEx(WithE1(CarbonEpoxy, CarbonEpoxy.E1 + tolC), Glass)), 1e-5,
                   0.0, "largest E_x");
    const std::string failure = ReadPage(folder.path() + "/failure.txt");
    const std::vector<std::string> rf = RowWords(failure, "Reserve");
    ASSERT_EQ(rf.size(), 6u) << failure << log;
    EXPECT_LT(RowNumber(rf, 4), RowNumber(rf, 5)) << failure;
}

} // namespace
