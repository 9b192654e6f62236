// The micromechanics specification dialog driven headless from the analysis
// menu: its first-opening defaults, the roles of a multiple analysis and the
// macros they offer, the checks of OK and "Create ply...", the ply kept or
// removed, the results of a run against the closed forms of the shipped
// models, and the specification read back from a saved case.
#include "laminate/micromechanics_fixture.h"

#include "analysis/analysis.h"
#include "casefile/casefile.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "startup/startup.h"
#include "support/messages.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int MicromechanicsRow = 5; // the analysis menu row of the fibres

constexpr MatrixData Peek = {"PEEK", 3.6e9, 1.3e9, 0.4, 47e-6, 0.1, 1300.0};

class MicSpecDialogTest : public MicromechanicsTest {
protected:
    void SetUp() override
    {
        MicromechanicsTest::SetUp();
        RegisterLaminateSpecDialogs();
        RegisterSharedDialogTemplates();
        RegisterAnalysisSpecDialog(61, Capture);
        MacroRegistry.clear();
        MacroRegistryExists = true;
        Opened() = nullptr;
        fiber = MakeFiber(Carbon);
        matrix = MakeMatrix(Epoxy);
    }

    void TearDown() override
    {
        CloseOpened();
        AppDeliverPostedMessages();
        AnalysisSpecDialogClosed();
        AppHooks.dialogShown = nullptr;
        MacroRegistry.clear();
        MacroRegistryExists = false;
        RegisterAnalysisSpecDialog(61, MicromechanicsSpecProc);
        ForgetAllSelected();
        DeleteArray(&AnalysisSelection.fractions);
        DeleteArray(&AnalysisSelection.directionalities);
        MicromechanicsTest::TearDown();
    }

    static kvDialog*& Opened()
    {
        static kvDialog* dialog = nullptr;
        return dialog;
    }
    static int Capture(kvDialog* dialog, int code, intptr_t value)
    {
        if (code == MSG_INIT)
            Opened() = dialog;
        return MicromechanicsSpecProc(dialog, code, value);
    }
    static void CloseOpened()
    {
        if (Opened() != nullptr && AppGetClosedCode(Opened()) == 0)
            AppDispatchMessage(AnyWidget(Opened()), MSG_CLOSE, 0);
        Opened() = nullptr;
    }

    // Opens the specification from the analysis menu of the fibres.
    static void Open()
    {
        CloseOpened();
        OpenAnalysisSpecDialog(IT_FIBER, nullptr, MicromechanicsRow);
        ASSERT_NE(Opened(), nullptr);
    }

    static void Click(int id) { AppDispatchMessage(AnyWidget(Opened()), id, EV_CLICKED); }
    static void Click(kvDialog* dialog, int id) { AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED); }
    static void Press(int id)
    {
        AppSetCheck(Opened(), id, 1);
        Click(id);
    }
    static void Type(int id, const char* text)
    {
        AppEdit_SetText(text, AppGetControl(Opened(), id));
        AppDispatchMessage(AnyWidget(Opened()), id, EV_EDIT_FOCUS_OUT);
    }
    static void Pick(int id, int row)
    {
        AppCombo_SetIndex(AppGetControl(Opened(), id), row);
        AppDispatchMessage(AnyWidget(Opened()), id, EV_COMBO_PICKED);
    }
    static std::string Text(int id) { return AppGetText(AppGetControl(Opened(), id)); }
    static int Enabled(int id) { return AppIsWidgetEnabled(AppGetControl(Opened(), id)); }
    static int Checked(int id) { return DlgIsChecked(Opened(), id); }
    static std::vector<std::string> Rows(int id) { return DlgGetListStrings(AppGetControl(Opened(), id)); }
    static bool Focused(int id) { return AppGetFocusControl(Opened()) == AppGetControl(Opened(), id); }

    static std::vector<std::string> MacroTitles()
    {
        std::vector<std::string> titles;
        kvWidget* combo = AppGetControl(Opened(), 1137);
        for (int i = 0; i < AppCombo_Count(combo); ++i) {
            AppCombo_SetIndex(combo, i);
            titles.push_back(AppCombo_GetText(combo).value_or(""));
        }
        return titles;
    }

    static void AddMacro(int viewType, const char* title, const std::string& path = "")
    {
        MacroFileEntry entry;
        entry.menuSlot = 61;
        entry.viewType = viewType;
        entry.title = title;
        entry.path = path;
        MacroRegistry.push_back(entry);
    }

    // The modal dialogs that open next, driven in order; returns the count
    // of openings.
    static std::shared_ptr<int> DriveModals(std::vector<std::function<void(kvDialog*)>> drivers)
    {
        auto queue = std::make_shared<std::vector<std::function<void(kvDialog*)>>>(std::move(drivers));
        auto openings = std::make_shared<int>(0);
        AppHooks.dialogShown = [queue, openings](kvDialog* dialog) {
            ++*openings;
            if (queue->empty())
                return;
            auto driver = queue->front();
            queue->erase(queue->begin());
            driver(dialog);
        };
        return openings;
    }

    // The item selection: the candidate rows added, then OK.
    static std::function<void(kvDialog*)> Choose(std::vector<int> rows)
    {
        return [rows](kvDialog* dialog) {
            for (int row : rows) {
                AppListBox_Select(row, AppGetControl(dialog, 106));
                Click(dialog, 220);
            }
            Click(dialog, DLG_OK);
        };
    }

    // Selects the fibres of the case rows through "Select".
    static void SelectFibers(std::vector<int> rows)
    {
        DriveModals({Choose(std::move(rows))});
        Click(669);
        AppHooks.dialogShown = nullptr;
    }

    // Edits the fraction range through "Range..." and OK.
    static void SetFractionRange(const char* from, const char* to, const char* step)
    {
        DriveModals({[from, to, step](kvDialog* range) {
            AppEdit_SetText(from, AppGetControl(range, DLG_FROM));
            AppEdit_SetText(to, AppGetControl(range, DLG_TO));
            AppEdit_SetText(step, AppGetControl(range, DLG_STEP));
            Click(range, DLG_OK);
        }});
        Click(675);
    }

    static std::vector<double> Values(const Array* list)
    {
        std::vector<double> values;
        for (int i = 0; list != nullptr && i < list->count; ++i)
            values.push_back(GetDoubleArrayElem(list, i));
        return values;
    }

    static double Spec(int var) { return GetItemDoubleVar(var, GetNthItem(0, IT_PLYMIC)); }

    static std::string OutOfRange() { return FormatTxiText(TXI_FMT_OUT_OF_RANGE, 0.0, 100.0, "(%)"); }

    Handle fiber = nullptr;
    Handle matrix = nullptr;
};

// Closed forms of the shipped models for the carbon fibre in the epoxy.
double RuleOfMixturesE1(double v, const FiberData& fibre = Carbon)
{
    return v * fibre.E_l + (1.0 - v) * Epoxy.E;
}
double InverseRuleE2(double v)
{
    return 1.0 / (v / Carbon.E_t + (1.0 - v) / Epoxy.E);
}
double HalpinTsaiE2(double v, double ksi, const FiberData& fibre = Carbon)
{
    const double ratio = fibre.E_t / Epoxy.E;
    const double eta = (ratio - 1.0) / (ratio + ksi);
    return Epoxy.E * (1.0 + ksi * eta * v) / (1.0 - eta * v);
}

double MicroResult(int var)
{
    Handle result = GetNthItem(0, IT_MICRES);
    return result != nullptr ? GetItemDoubleVar(var, result) : DBL_MAX;
}

TEST_F(MicSpecDialogTest, FirstOpeningDefaultsAndTwoFibresOfferTheFibreMacros)
{
    MessageRecorder recorder;
    MakeFiber(EGlass);
    AddMacro(1, "Ply constants");
    AddMacro(113, "By fibre");
    AddMacro(113, "By fibre, moduli");
    Open();
    EXPECT_EQ(Text(698), "50");
    EXPECT_EQ(Text(700), "100");
    EXPECT_EQ(Text(729), "");
    EXPECT_EQ(Text(730), "1");
    EXPECT_EQ(Text(731), "1");
    EXPECT_EQ(Text(1460), "2");
    EXPECT_EQ(AppCombo_GetIndex(AppGetControl(Opened(), 678)), HalpinTsaiRow);
    EXPECT_EQ(Checked(693) + Checked(695) + Checked(697), 3);
    EXPECT_EQ(Enabled(730) + Enabled(731), 0) << "f_1 = 100 % needs no correction";
    EXPECT_EQ(Enabled(245), 1);
    EXPECT_EQ(Rows(653), std::vector<std::string>{"EP"}) << "the one matrix of the case";
    EXPECT_TRUE(Rows(668).empty());
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"Ply constants"});
    EXPECT_EQ(Enabled(1137), 0);
    // The specification item holds the state from the first refresh on.
    EXPECT_EQ(GetItemCount(IT_PLYMIC), 1);
    EXPECT_EQ(Spec(VRPM_V_f), 50.0);
    EXPECT_EQ(Spec(VRPM_DRangeFrom), 100.0);
    EXPECT_EQ(Spec(VRPM_m_Af), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRG_HalpinTsaiKsi, Options()), 2.0);
    EXPECT_STREQ(GetItemStringVar(VRG_MicroMechFunc, Options()), "Halpin-Tsai");

    SelectFibers({0, 1});
    EXPECT_EQ(Rows(668), (std::vector<std::string>{"CF", "E-glass"}));
    EXPECT_EQ(Text(673), "Variable: Fibers");
    EXPECT_EQ(Text(674), "Parameter:");
    EXPECT_EQ(Enabled(245), 0) << "a ply comes from one fibre only";
    EXPECT_EQ(MacroTitles(), (std::vector<std::string>{"By fibre", "By fibre, moduli"}));
    EXPECT_EQ(Enabled(1137), 1);
    EXPECT_TRUE(MessageRecorder::Lines().empty());
}

// A multiple fraction and two matrices; a third quantity with several
// values is refused.
TEST_F(MicSpecDialogTest, TheRolesOfAMultipleAnalysis)
{
    MessageRecorder recorder;
    MakeMatrix(Peek);
    MakeFiber(EGlass);
    Open();
    EXPECT_TRUE(Rows(653).empty()) << "two matrices: none is taken unasked";
    SelectFibers({0});

    Press(696);
    EXPECT_EQ(Text(673), "Variable: V_f = 30.0 to 70.0 step 1.0");
    const std::vector<double> fractions = Values(AnalysisSelection.fractions);
    ASSERT_EQ(fractions.size(), 41u);
    EXPECT_EQ(fractions.front(), 30.0);
    EXPECT_EQ(fractions[1], 31.0);
    EXPECT_EQ(fractions.back(), 70.0);
    EXPECT_EQ(Enabled(698), 0);
    EXPECT_EQ(Enabled(675), 1);

    SetFractionRange("30", "70", "10");
    EXPECT_EQ(Values(AnalysisSelection.fractions), (std::vector<double>{30, 40, 50, 60, 70}));
    DriveModals({[](kvDialog* range) {
        AppEdit_SetText("45", AppGetControl(range, DLG_FROM));
        Click(range, DLG_CANCEL);
    }});
    Click(675);
    EXPECT_EQ(Values(AnalysisSelection.fractions), (std::vector<double>{30, 40, 50, 60, 70})) << "Cancel keeps it";
    EXPECT_EQ(Spec(VRPM_VRangeStep), 10.0);

    DriveModals({Choose({0, 1})});
    Click(351);
    EXPECT_EQ(Text(673), "Variable: V_f = 30.0 to 70.0 step 10.0");
    EXPECT_EQ(Text(674), "Parameter: Matrices");
    EXPECT_EQ(MicSpecViewType(), 119);
    EXPECT_EQ(Enabled(356), 0) << "the fraction stays the axis";
    EXPECT_TRUE(MessageRecorder::Lines().empty());

    Press(699);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"Parameter already selected"});
    EXPECT_EQ(Checked(697), 1);
    EXPECT_EQ(Spec(VRPM_DValueSel), 0.0);

    // A second fibre would be a third: the selection opens again.
    auto openings = DriveModals({Choose({1}), [](kvDialog* dialog) { Click(dialog, DLG_CANCEL); }});
    Click(669);
    AppDeliverPostedMessages();
    EXPECT_EQ(*openings, 2);
    EXPECT_EQ(MicSpecViewType(), 119);

    // Back to a single fraction: the matrices become the variable.
    Press(695);
    EXPECT_EQ(Text(673), "Variable: Matrices");
    EXPECT_EQ(MicSpecViewType(), 114);
}

// OK and "Create ply..." refuse what cannot run, with the field at fault
// focused, and neither evaluates nor creates anything then.
TEST_F(MicSpecDialogTest, ChecksOfARunAndOfAPly)
{
    MessageRecorder recorder;
    AddMacro(1, "Ply constants");
    Open();
    Click(656);
    Click(245);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>(2, "At least one fiber and matrix must be selected"));
    SelectFibers({0});

    const struct {
        int field;
        const char* text;
        std::string message;
    } cases[] = {
        {698, "120", OutOfRange()},
        {698, "x", OutOfRange()},
        {700, "101", OutOfRange()},
        {729, "-5", "Mass per unit area should be positive"},
        {730, "0", "Correction factor must be within ]0,1]"},
        {730, "1.5", "Correction factor must be within ]0,1]"},
        {731, "abc", "Correction factor must be within ]0,1]"},
    };
    for (const auto& c : cases) {
        for (auto [field, good] : {std::pair{698, "60"}, {700, "80"}, {729, ""}, {730, "1"}, {731, "1"}})
            Type(field, good);
        Type(c.field, c.text);
        RecordedMessages().clear();
        for (int button : {656, 245}) {
            Click(button);
            EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{c.message}) << c.field << " " << c.text;
            EXPECT_TRUE(Focused(c.field)) << c.field << " " << c.text;
            RecordedMessages().clear();
        }
        EXPECT_EQ(GetItemCount(IT_PLY), 0);
        EXPECT_EQ(GetItemCount(IT_MICRES), 0);
    }
    Type(730, "");
    EXPECT_EQ(MicSpecState.c_1, 1.0);
    EXPECT_EQ(Spec(VRPM_c_1), 1.0);
}

// OK evaluates the chosen model at the given fraction: the results are those
// of the closed forms; a new ksi alone evaluates again; without a macro the
// run says so.
TEST_F(MicSpecDialogTest, OkRunsTheMacroOnTheResultsOfTheChosenModel)
{
    MessageRecorder recorder;
    AddMacro(1, "Ply constants", KORVAN_TEST_DATA_DIR "/../../data/macros/micromech_ply.kmf");
    Open();
    SelectFibers({0});
    Type(698, "60");
    Pick(678, RuleOfMixturesRow);
    Click(656);
    // A batch run shows no page; the macro ran without a complaint.
    EXPECT_EQ(MessageRecorder::Lines(),
              std::vector<std::string>{"Result page of macro 'Ply constants' not shown (no window)"});
    ExpectRelative(MicroResult(VRMR_E1), RuleOfMixturesE1(0.6), 1e-13, 0, "E1");
    ExpectRelative(MicroResult(VRMR_E2), InverseRuleE2(0.6), 1e-13, 0, "E2");
    EXPECT_EQ(MicroResult(VRMR_V_f), 60.0);

    Pick(678, HalpinTsaiRow);
    Click(656);
    ExpectRelative(MicroResult(VRMR_E2), HalpinTsaiE2(0.6, 2.0), 1e-13, 0, "E2, ksi 2");
    Type(1460, "1");
    Click(656);
    ExpectRelative(MicroResult(VRMR_E2), HalpinTsaiE2(0.6, 1.0), 1e-13, 0, "E2, ksi 1");

    MacroRegistry.clear();
    Type(698, "55");
    RecordedMessages().clear();
    Click(656);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"No result macros for this specification"});
}

// A number as a report prints it, with half a unit of its last digit.
struct Printed {
    double value;
    double halfDigit;
};

// The table rows of a report page written to a file: per fibre name, the
// numbers of its rows in the matrix (V_f, W_f, f_1, E_1, E_2, ...).
std::multimap<std::string, std::vector<Printed>> TableRows(const std::string& path)
{
    std::multimap<std::string, std::vector<Printed>> rows;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::string fibre, matrix;
        if (!(words >> fibre >> matrix) || matrix != Epoxy.name)
            continue;
        std::vector<Printed> numbers;
        for (std::string word; words >> word;) {
            const size_t point = word.find('.');
            const int decimals = point == std::string::npos ? 0 : static_cast<int>(word.size() - point - 1);
            numbers.push_back({word == "-" ? DBL_MAX : std::strtod(word.c_str(), nullptr), 0.5 * std::pow(10.0, -decimals)});
        }
        rows.emplace(fibre, numbers);
    }
    return rows;
}

void ExpectPrinted(const Printed& printed, double expected, const std::string& what)
{
    EXPECT_NEAR(printed.value, expected, printed.halfDigit * (1.0 + 1e-9)) << what;
}

// The shipped macro folder as the macro path (the reports include their
// shared parts from it) while the object lives.
class ShippedMacroPath {
public:
    explicit ShippedMacroPath(const ScratchFolder& home)
    {
        const char* saved = std::getenv("HOME");
        savedHome_ = saved != nullptr ? saved : "";
        savedFolder_ = ApplicationFolder;
        ::setenv("HOME", home.path().c_str(), 1);
        ApplicationFolder = home / "none";
        home.Write("korvanrc", "MacroPath=\"" + std::string(KORVAN_TEST_DATA_DIR) + "/../../data/macros\"\n");
        ReadSettingsFile();
    }
    ~ShippedMacroPath()
    {
        ::setenv("HOME", savedHome_.c_str(), 1);
        ApplicationFolder = savedFolder_;
    }

private:
    std::string savedHome_;
    std::string savedFolder_;
};

// OK with a fraction range or two fibres runs the shipped report of that
// analysis: one row per fraction or fibre whose E_1 is the rule of mixtures
// and whose E_2 is Halpin-Tsai's with ksi 2, in the display unit.
TEST_F(MicSpecDialogTest, TheMultipleAnalysisReportsPrintTheConstantsOfEachCase)
{
    MessageRecorder recorder;
    const std::string macros = KORVAN_TEST_DATA_DIR "/../../data/macros/";
    AddMacro(115, "Over the fraction", macros + "micromech_fraction.kmf");
    AddMacro(113, "By fibre", macros + "micromech_fibers.kmf");
    MakeFiber(EGlass);
    const double unit = GetUnitFactor(GetVarQuantity(VRMR_E1));
    const std::string page = folder_ / "page.txt";
    ScratchFolder home;
    const ShippedMacroPath path(home);
    ForcedMacroOutputFile = page;
    Open();
    SelectFibers({0});
    Pick(678, HalpinTsaiRow);
    Press(696);
    SetFractionRange("30", "70", "10");
    Click(656);
    auto rows = TableRows(page);
    ASSERT_EQ(rows.size(), 5u) << ReadWholeFile(page);
    double fraction = 30.0;
    for (const auto& [fibre, numbers] : rows) {
        ASSERT_GE(numbers.size(), 5u);
        EXPECT_EQ(fibre, "CF");
        EXPECT_EQ(numbers[0].value, fraction);
        const double v = fraction / 100.0;
        ExpectPrinted(numbers[3], RuleOfMixturesE1(v) / unit, "E1 at " + std::to_string(fraction));
        ExpectPrinted(numbers[4], HalpinTsaiE2(v, 2.0) / unit, "E2 at " + std::to_string(fraction));
        fraction += 10.0;
    }

    Press(695);
    Type(698, "60");
    SelectFibers({0, 1});
    Click(656);
    rows = TableRows(page);
    ASSERT_EQ(rows.size(), 2u) << ReadWholeFile(page);
    for (const FiberData& fibre : {Carbon, EGlass}) {
        auto row = rows.find(fibre.name);
        ASSERT_NE(row, rows.end()) << fibre.name;
        EXPECT_EQ(row->second[0].value, 60.0);
        ExpectPrinted(row->second[3], RuleOfMixturesE1(0.6, fibre) / unit, std::string("E1 of ") + fibre.name);
        ExpectPrinted(row->second[4], HalpinTsaiE2(0.6, 2.0, fibre) / unit, std::string("E2 of ") + fibre.name);
    }
    ForcedMacroOutputFile.clear();
    EXPECT_TRUE(MessageRecorder::Lines().empty()) << MessageRecorder::Lines().front();
}

// Every report of the multiple analyses runs on two fibres, two matrices,
// five fractions and five directionalities without a message: one row per
// combination its loops walk.
TEST_F(MicSpecDialogTest, EveryMultipleAnalysisReportRunsOnEveryCombination)
{
    MessageRecorder recorder;
    Handle glass = MakeFiber(EGlass);
    Handle peek = MakeMatrix(Peek);
    ScratchFolder home;
    const ShippedMacroPath path(home);
    Open();
    SelectFibers({0});
    Press(696);
    SetFractionRange("30", "70", "10");
    Press(699);
    ASSERT_EQ(Values(AnalysisSelection.directionalities), (std::vector<double>{0, 25, 50, 75, 100}));
    AddUniqueHandle(AnalysisSelection.fibers, glass);
    for (Handle chosen : {matrix, peek})
        AddUniqueHandle(AnalysisSelection.matrices, chosen);

    const struct {
        const char* file;
        size_t rows; // in the first matrix
    } reports[] = {
        {"micromech_fibers.kmf", 2},
        {"micromech_matrices.kmf", 2},
        {"micromech_fraction.kmf", 10},
        {"micromech_direction.kmf", 10},
        {"micromech_fibers_matrices.kmf", 2},
        {"micromech_matrices_fibers.kmf", 2},
        {"micromech_fraction_matrices.kmf", 10},
        {"micromech_fraction_fibers.kmf", 10},
        {"micromech_fraction_direction.kmf", 50},
        {"micromech_direction_matrices.kmf", 10},
        {"micromech_direction_fibers.kmf", 10},
        {"micromech_direction_fraction.kmf", 50},
    };
    const std::string page = folder_ / "page.txt";
    ForcedMacroOutputFile = page;
    for (const auto& report : reports) {
        MacroRegistry.clear();
        AddMacro(0, report.file, KORVAN_TEST_DATA_DIR "/../../data/macros/" + std::string(report.file));
        std::filesystem::remove(page);
        RunReportMacro(nullptr, 0, 0);
        const std::string text = ReadWholeFile(page);
        EXPECT_EQ(TableRows(page).size(), report.rows) << report.file << "\n" << text;
        EXPECT_EQ(text.find("Error"), std::string::npos) << report.file << "\n" << text;
        EXPECT_TRUE(MessageRecorder::Lines().empty()) << report.file << ": " << MessageRecorder::Lines().front();
        RecordedMessages().clear();
    }
    ForcedMacroOutputFile.clear();
}

TEST_F(MicSpecDialogTest, CreatePlyKeepsThePlyOnOkAndCancelRemovesIt)
{
    MessageRecorder recorder;
    Open();
    SelectFibers({0});
    Type(698, "60");
    Pick(678, RuleOfMixturesRow);
    DriveModals({[](kvDialog* dialog) { Click(dialog, DLG_CANCEL); }});
    Click(245);
    EXPECT_EQ(GetItemCount(IT_PLY), 0);
    DriveModals({[](kvDialog* dialog) { Click(dialog, DLG_OK); }});
    Click(245);
    ASSERT_EQ(GetItemCount(IT_PLY), 1);
    Handle ply = GetNthItem(0, IT_PLY);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, ply), "CF/EP/V_f=60,f_1=100 (1)");
    ExpectRelative(GetItemDoubleVar(VRP_E_1, ply), RuleOfMixturesE1(0.6), 1e-13, 0, "E1");
    ExpectRelative(GetItemDoubleVar(VRP_E_2, ply), InverseRuleE2(0.6), 1e-13, 0, "E2");
    EXPECT_TRUE(MessageRecorder::Lines().empty());
}

// The specification written into the case comes back from its file: the
// weight-fraction range with its values, f_1, the correction factors and the
// areal mass from the case's specification; the model and ksi with the
// options, when they are saved with the case.
TEST_F(MicSpecDialogTest, TheSpecificationSurvivesASaveAndReadOfTheCase)
{
    MessageRecorder recorder;
    Open();
    SelectFibers({0});
    Press(694);
    Press(696);
    SetFractionRange("20", "60", "20");
    Type(700, "80");
    Type(730, "0.9");
    Type(731, "0.8");
    Type(729, "300");
    Type(1460, "3");
    Pick(678, RuleOfMixturesRow);
    Pick(678, HalpinTsaiRow);
    const double arealMass = MicSpecState.m_Af;
    ASSERT_GT(arealMass, 0.0);
    ASSERT_LT(arealMass, DBL_MAX);

    for (const bool withOptions : {true, false}) {
        SCOPED_TRACE(withOptions ? "options saved with the case" : "options not saved");
        Click(149);
        EXPECT_NE(AppGetClosedCode(Opened()), 0);
        Opened() = nullptr;
        SetItemIntVar(VRG_SaveCaseOpt, withOptions ? 1 : 0, Options());
        const std::string path = folder_ / "micro.kdf";
        ASSERT_EQ(WriteCaseFile(path.c_str()), 1);

        // A new run of the program reads the case.
        MicSpecState = MicromechanicsSpecState{};
        ForgetAllSelected();
        DeleteArray(&AnalysisSelection.fractions);
        DeleteArray(&AnalysisSelection.directionalities);
        const std::string saved = StartCasePath;
        StartCasePath = path;
        ASSERT_EQ(OpenCaseFromPath(), 1);
        StartCasePath = saved;
        RecordedMessages().clear();
        Open();
        EXPECT_EQ(Checked(694), 1);
        EXPECT_EQ(Checked(696), 1);
        EXPECT_EQ(Text(727), "W_f (%)");
        EXPECT_EQ(Values(AnalysisSelection.fractions), (std::vector<double>{20, 40, 60}));
        EXPECT_TRUE(Values(AnalysisSelection.directionalities).empty());
        EXPECT_EQ(Text(673), "Variable: W_f = 20.0 to 60.0 step 20.0");
        EXPECT_EQ(Text(700), "80");
        EXPECT_EQ(Text(730), "0.9");
        EXPECT_EQ(Text(731), "0.8");
        EXPECT_EQ(Text(729), "300");
        EXPECT_EQ(MicSpecState.m_Af, arealMass);
        if (withOptions) { // else the new case takes the options in effect
            EXPECT_EQ(Text(1460), "3");
            EXPECT_EQ(AppCombo_GetIndex(AppGetControl(Opened(), 678)), HalpinTsaiRow);
        }
        EXPECT_TRUE(MessageRecorder::Lines().empty()) << MessageRecorder::Lines().front();
    }
}

} // namespace
