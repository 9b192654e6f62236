// The free-edge analysis dialogs driven headless: the specification with its
// filters, pairs and cancel, the mesh parameters, the result dialog, and one
// run through the shipped macros, the FE solver and the result reader.
#include "spec_fixture.h"

#include "fes/fes.h"
#include "support/failuresetup.h"
#include "support/scratch.h"

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <sstream>

namespace {

const std::string MacroDir = std::string(KORVAN_BIN_DIR) + "/macros/";

class FreeEdgeDialogTest : public SpecDialogTest {
protected:
    void SetUp() override
    {
        SpecDialogTest::SetUp();
        savedDir = AppGetCurrentDir();
        ASSERT_EQ(AppChangeDir(folder.path().c_str()), 0);
        SetItemStringVar(VRC_Name, CurrentCase, "FreeEdgeCase");
        ResetAnalysisOptions();
    }
    void TearDown() override
    {
        AppJoinThreads();
        // The result dialog a run opened goes with the test (and its menu lock).
        if (kvDialog* shown = FreeEdgeResultDialog())
            AppDispatchMessage(AnyWidget(shown), DLG_CANCEL, EV_CLICKED);
        AppChangeDir(savedDir.c_str());
        for (int kind : {36, 37})
            RegisterAnalysisSpecOpener(kind, nullptr);
        SpecDialogTest::TearDown();
    }

    // A carbon ply with the three-dimensional constants the solver needs.
    static Handle SolidPly(const char* name)
    {
        Handle ply = MakePly(name);
        MakeUnidirectionalPly(ply);
        SetItemDoubleVar(10.3e9, VRP_E_3, ply);
        SetItemDoubleVar(3.5e9, VRP_G_23, ply);
        SetItemDoubleVar(7.17e9, VRP_G_31, ply);
        SetItemDoubleVar(0.28, VRP_nu_13, ply);
        SetItemDoubleVar(0.45, VRP_nu_23, ply);
        return ply;
    }

    // A [0/90]s laminate of the solid ply.
    static Handle CrossPly(const char* name)
    {
        Handle item = MakeLaminate(name);
        for (double angle : {0.0, 90.0, 90.0, 0.0})
            Layer("CF", angle);
        Mark(MOD_STOP);
        return item;
    }

    // A loading of forces with one variable part.
    static Handle ForceLoad(const char* name, double nx, double ny = 0.0)
    {
        Handle load = CreateStoreItem(IT_LOADING);
        SetItemStringVar(VRD_Name, load, name);
        SetItemIntVar(VRD_Type, LOAD_FORCE0, load);
        AddVariableForces(load, nx, ny);
        return load;
    }

    ScratchFolder folder;
    std::string savedDir;
};

// The lines of a file.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The numbers of a line.
std::vector<double> Numbers(const std::string& line)
{
    std::vector<double> values;
    std::istringstream in(line);
    for (double value; in >> value;)
        values.push_back(value);
    return values;
}

// A saved case with a [0/90]s laminate under N_x: OK writes fes.in with the
// layer strains of laminate theory, runs the solver and reads its result;
// the result dialog lists the result, and Show runs the macro of one
// interface or of several.
TEST_F(FreeEdgeDialogTest, OkRunsTheInputMacroTheSolverAndTheReader)
{
    SolidPly("CF");
    Handle cross = CrossPly("L0090");
    Handle nx = ForceLoad("Nx", 1.0e5);
    Select(&AnalysisSelection.laminates, {cross});
    Select(&AnalysisSelection.loadings, {nx});
    AddMacro(36, 20, "input", MacroDir + "freeedge_fesin.kmf");
    AddMacro(37, 67, "one", MacroDir + "freeedge_interface.kmf");
    AddMacro(37, 68, "several", MacroDir + "freeedge_interfaces.kmf");
    Open<FreeEdgeSpecDlgProc>("FESDLG", 0);
    EXPECT_EQ(ListRows(206), std::vector<std::string>{"L0090"});
    EXPECT_EQ(ListRows(214), std::vector<std::string>{"Nx"});
    Click(DLG_OK);
    AppJoinThreads();

    // Laminate theory of the symmetric cross-ply (Jones eq. 4.28): N_x =
    // A11 eps_x + A12 eps_y, 0 = A12 eps_x + A22 eps_y, the same strains in
    // every layer.
    const auto q0 = QbarAt(CarbonEpoxy, 0.0), q90 = QbarAt(CarbonEpoxy, 90.0);
    const double t = CarbonEpoxy.t;
    const double A11 = 2 * t * (q0[0] + q90[0]), A12 = 2 * t * (q0[1] + q90[1]), A22 = 2 * t * (q0[4] + q90[4]);
    const double epsX = 1.0e5 * A22 / (A11 * A22 - A12 * A12), epsY = -A12 / A22 * epsX;
    const std::vector<std::string> input = Lines(ReadWholeFile(folder / "fes.in"));
    const auto loda = std::find(input.begin(), input.end(), "[LODA]");
    ASSERT_NE(loda, input.end()) << ReadWholeFile(folder / "fes.in");
    ASSERT_GE(input.end() - loda, 13);
    EXPECT_EQ(loda[2], "Nx");
    EXPECT_EQ(loda[4], "4");
    for (int layer = 0; layer < 4; ++layer) {
        std::vector<double> lower = Numbers(loda[5 + 2 * layer]), upper = Numbers(loda[6 + 2 * layer]);
        ASSERT_EQ(lower.size(), 7u);
        ASSERT_EQ(upper.size(), 6u);
        lower.erase(lower.begin());
        for (const std::vector<double>& row : {lower, upper}) {
            EXPECT_NEAR(row[0], epsX, 1e-9 * epsX) << layer;
            EXPECT_NEAR(row[1], epsY, 1e-9 * epsX) << layer;
            EXPECT_EQ(row[3], 0.0) << layer;
        }
    }

    const std::vector<Handle> results = GetItemsOfType(IT_FESRES);
    ASSERT_EQ(results.size(), 1u) << ::testing::PrintToString(MessageRecorder::Lines());
    Handle result = results[0];
    EXPECT_STREQ(GetItemStringVar(VRFR_LamName, result), "L0090");
    EXPECT_STREQ(GetItemStringVar(VRFR_LoadName, result), "Nx");
    EXPECT_EQ(GetItemIntVar(result, VRFR_zn), 5); // three interfaces of four layers
    EXPECT_EQ(AnalysisSelection.laminates->count, 1);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.laminates, 0), cross);

    // The interlaminar stresses vanish at the centre line, where laminate
    // theory holds, and the normal stress of the mid-plane has no resultant
    // over the width (the half above it is free in z).
    std::vector<double> y, sz;
    for (int row = 0; row < GetItemIntVar(result, VRFR_yn); ++row) {
        if (GetItemIntTblVar(VRFR_IF, result, row) != 1)
            continue;
        y.push_back(GetItemDoubleTblVar(VRFR_y_edge, result, row));
        sz.push_back(GetItemDoubleTblVar(VRFR_sz, result, row));
    }
    ASSERT_GT(y.size(), 10u);
    double peak = 0.0, resultant = 0.0;
    for (size_t i = 0; i < y.size(); ++i) {
        peak = std::max(peak, std::fabs(sz[i]));
        if (i > 0)
            resultant += (sz[i] + sz[i - 1]) / 2 * (y[i] - y[i - 1]);
    }
    EXPECT_GT(peak, 1.0e5);
    EXPECT_LT(std::fabs(sz.front()), 1e-3 * peak);
    EXPECT_LT(std::fabs(resultant), 0.02 * peak * (y.back() - y.front()));

    kvDialog* shown = FreeEdgeResultDialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(DlgGetListStrings(AppGetControl(shown, 627)), std::vector<std::string>{"L0090"});
    EXPECT_EQ(DlgGetListStrings(AppGetControl(shown, 622)), std::vector<std::string>{"Nx"});
    EXPECT_EQ(DlgGetListStrings(AppGetControl(shown, 624)),
              std::vector<std::string>{"NZE=3;Z-BIAS=15/70/15;YBIAS/NYE=2/10,8/10,90/10"});
    EXPECT_EQ(DlgGetListStrings(AppGetControl(shown, 106)),
              (std::vector<std::string>{"Interface 1", "Interface 2", "Interface 3"}));

    // Show with interface 2 alone: the macro of one interface prints the
    // mid-plane rows.
    kvWidget* interfaces = AppGetControl(shown, 106);
    AppListBox_Clear(interfaces);
    for (const char* row : {"Interface 1", "Interface 2", "Interface 3"})
        AppListBox_Insert(row, interfaces, -1);
    AppListBox_Select(1, interfaces);
    AppDispatchMessage(AnyWidget(shown), 106, EV_SELECTION);
    ForcedMacroOutputFile = folder / "page.txt";
    AppDispatchMessage(AnyWidget(shown), DLG_OK, EV_CLICKED);
    ForcedMacroOutputFile.clear();
    std::vector<double> printed;
    for (const std::string& line : Lines(ReadWholeFile(folder / "page.txt"))) {
        const std::vector<double> values = Numbers(line);
        if (values.size() == 5 && values[0] == 2.0)
            printed.push_back(values[2]);
    }
    ASSERT_EQ(printed.size(), sz.size()) << ReadWholeFile(folder / "page.txt");
    for (size_t i = 0; i < sz.size(); ++i)
        EXPECT_NEAR(printed[i] * 1e6, sz[i], 1e-3 * peak) << i; // printed in MPa

    AppListBox_Select(2, interfaces);
    AppDispatchMessage(AnyWidget(shown), 106, EV_SELECTION);
    EXPECT_EQ(AppCombo_GetText(AppGetControl(shown, 1137)).value_or(""), "several");
    AppDispatchMessage(AnyWidget(shown), DLG_CANCEL, EV_CLICKED);
    EXPECT_EQ(FreeEdgeResultDialog(), nullptr);
}

// A [0]4 laminate under N_x with a temperature change of -100 K, the two in
// either load part, whatever load response the options show: the free
// thermal expansion of a single-direction laminate produces no stress, so the
// imposed strains are those of N_x alone (A11 eps_x + A12 eps_y = N_x, A12
// eps_x + A22 eps_y = 0 with A = h Q) and the solver finds no interlaminar
// stress; the options keep the load response they showed.
TEST_F(FreeEdgeDialogTest, ATemperatureChangeImposesOnlyTheStressProducingStrains)
{
    Handle ply = SolidPly("CF");
    SetItemDoubleVar(-0.3e-6, VRP_alpha_1, ply);
    SetItemDoubleVar(28e-6, VRP_alpha_2, ply);
    SetItemDoubleVar(28e-6, VRP_alpha_3, ply);
    Handle unidirectional = MakeLaminate("L0");
    for (int layer = 0; layer < 4; ++layer)
        Layer("CF", 0.0);
    Mark(MOD_STOP);
    SetItemDoubleVar(0.0, VRL_Tr, unidirectional);
    AddMacro(36, 20, "input", MacroDir + "freeedge_fesin.kmf");

    // Where N_x and the temperature change sit: the variable part or the
    // constant part.
    struct Placing {
        const char* name;
        int forcePart, thermalPart;
    };
    const Placing placings[] = {{"variable", LOAD_PART_VARIABLE, LOAD_PART_VARIABLE},
                                {"constant", LOAD_PART_CONSTANT, LOAD_PART_CONSTANT},
                                {"split", LOAD_PART_VARIABLE, LOAD_PART_CONSTANT}};
    const auto q = QbarAt(CarbonEpoxy, 0.0);
    const double h = 4 * CarbonEpoxy.t;
    const double A11 = h * q[0], A12 = h * q[1], A22 = h * q[4];
    const double epsX = 1.0e5 * A22 / (A11 * A22 - A12 * A12), epsY = -A12 / A22 * epsX;
    for (const Placing& placing : placings) {
        Handle load = ForceLoad(placing.name, 0.0);
        for (int part : {LOAD_PART_VARIABLE, LOAD_PART_CONSTANT}) {
            Handle item = part == LOAD_PART_VARIABLE ? FirstChild(load) : CreateStoreItem(IT_LOADPART);
            SetItemIntVar(VRD_Part, part, item);
            SetItemIntVar(VRD_Choice, LOADING_A, item);
            for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_q1, VRD_q2, VRD_m1, VRD_m2, VRD_m3})
                SetItemDoubleVar(0.0, var, item);
            if (part == placing.forcePart)
                SetItemDoubleVar(1.0e5, VRD_f1, item);
            const double change = part == placing.thermalPart ? -100.0 : DBL_MAX;
            SetSurface(item, change, change, DBL_MAX, DBL_MAX);
        }
        for (int response : {LLR_VAR_ACT, LLR_VAR_ACTSTRAIN, LLR_CONST_TEMP}) {
            SCOPED_TRACE(std::string(placing.name) + " load, options showing response " + std::to_string(response));
            SetItemIntVar(VRG_LoadResponse, response, GetCurrentItem(IT_GENERAL));
            Select(&AnalysisSelection.laminates, {unidirectional});
            Select(&AnalysisSelection.loadings, {load});
            Open<FreeEdgeSpecDlgProc>("FESDLG", 0);
            Click(DLG_OK);
            AppJoinThreads();
            EXPECT_EQ(GetItemIntVar(GetCurrentItem(IT_GENERAL), VRG_LoadResponse), response);

            const std::vector<std::string> input = Lines(ReadWholeFile(folder / "fes.in"));
            const auto loda = std::find(input.begin(), input.end(), "[LODA]");
            ASSERT_NE(loda, input.end());
            ASSERT_GE(input.end() - loda, 13);
            for (int layer = 0; layer < 4; ++layer) {
                std::vector<double> lower = Numbers(loda[5 + 2 * layer]), upper = Numbers(loda[6 + 2 * layer]);
                ASSERT_EQ(lower.size(), 7u);
                lower.erase(lower.begin());
                for (const std::vector<double>& row : {lower, upper}) {
                    ASSERT_EQ(row.size(), 6u);
                    EXPECT_NEAR(row[0], epsX, 1e-9 * epsX) << layer;
                    EXPECT_NEAR(row[1], epsY, 1e-9 * epsX) << layer;
                    EXPECT_NEAR(row[3], 0.0, 1e-9 * epsX) << layer;
                }
            }

            const std::vector<Handle> results = GetItemsOfType(IT_FESRES);
            ASSERT_EQ(results.size(), 1u) << ::testing::PrintToString(MessageRecorder::Lines());
            const double sigmaX = 1.0e5 / h;
            for (int row = 0; row < GetItemIntVar(results[0], VRFR_yn); ++row) {
                EXPECT_NEAR(GetItemDoubleTblVar(VRFR_sz, results[0], row), 0.0, 1e-6 * sigmaX) << row;
                EXPECT_NEAR(GetItemDoubleTblVar(VRFR_sxz, results[0], row), 0.0, 1e-6 * sigmaX) << row;
                EXPECT_NEAR(GetItemDoubleTblVar(VRFR_syz, results[0], row), 0.0, 1e-6 * sigmaX) << row;
            }
        }
    }
}

// The pairs the solver step saw, by name; the step of the tests records
// them instead of solving.
std::vector<std::string> SolvedPairs;
std::atomic<int> SolverEntered{0};
std::atomic<int> WaitForCancel{0};
std::atomic<int> RefuseFirstModel{0};

int RecordingSolverStep(int)
{
    const Array* laminates = AnalysisSelection.laminates;
    const Array* loads = AnalysisSelection.loadings;
    std::string pair;
    if (laminates != nullptr && laminates->count == 1 && loads != nullptr && loads->count == 1)
        pair = std::string(GetItemStringVar(VRL_Name, GetHandleArrayElem(laminates, 0))) + "/" +
               GetItemStringVar(VRD_Name, GetHandleArrayElem(loads, 0));
    SolvedPairs.push_back(pair);
    SolverEntered = 1;
    // The solver clears the size refusal at the start of each run.
    FesModelTooLarge = RefuseFirstModel.load() != 0 && SolvedPairs.size() == 1 ? 1 : 0;
    while (WaitForCancel.load() != 0 && AnalysisRunState.cancel.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return AnalysisRunState.cancel.load() == 0 ? 1 : 0;
}

class FreeEdgeRunTest : public FreeEdgeDialogTest {
protected:
    void SetUp() override
    {
        FreeEdgeDialogTest::SetUp();
        savedStep = AnalysisSolverSteps[2];
        AnalysisSolverSteps[2] = RecordingSolverStep;
        SolvedPairs.clear();
        SolverEntered = 0;
        WaitForCancel = 0;
        RefuseFirstModel = 0;
        SolidPly("CF");
    }
    void TearDown() override
    {
        WaitForCancel = 0;
        AppJoinThreads();
        AnalysisSolverSteps[2] = savedStep;
        FreeEdgeDialogTest::TearDown();
    }
    // An input macro of the tests' own that writes a small fes.in.
    void AddInputMacro()
    {
        AddMacro(36, 20, "input", folder.Write("macros/input.kmf", "outputfile fes.in\n\"[CASE]\"\n"));
    }
    std::vector<std::string> SelectedNames(const Array* list, int nameVar)
    {
        std::vector<std::string> names;
        for (int i = 0; list != nullptr && i < list->count; ++i)
            names.push_back(GetItemStringVar(nameVar, GetHandleArrayElem(list, i)));
        return names;
    }
    AnalysisSolverStep savedStep = nullptr;
};

// Laminates of one layer and of other kinds, and loads with a y or xy
// component in any part or of strains, are not offered; without any
// applicable load OK and the load selection are disabled.
TEST_F(FreeEdgeRunTest, ListsOfferOnlyApplicableLaminatesAndLoads)
{
    Handle cross = CrossPly("L0090");
    Handle single = MakeLaminate("One");
    Layer("CF", 0.0);
    Mark(MOD_STOP);
    Handle theta = CrossPly("Theta");
    SetItemIntVar(VRL_Type, 1, theta);
    const struct {
        Handle laminate;
        int rejected;
    } laminates[] = {{cross, 0}, {single, 1}, {theta, 1}, {nullptr, 1}};
    for (const auto& c : laminates)
        EXPECT_EQ(FreeEdgeLaminateFilter(c.laminate), c.rejected);

    Handle nx = ForceLoad("Nx", 1.0e5);
    Handle ny = ForceLoad("Ny", 1.0e5, 2.0e4);
    Handle strains = ForceLoad("Strain", 0.001);
    SetItemIntVar(VRD_Type, LOAD_STRAINS, strains);
    Select(&AnalysisSelection.laminates, {single, cross, theta});
    Select(&AnalysisSelection.loadings, {ny, nx, strains});
    Open<FreeEdgeSpecDlgProc>("FESDLG", 0);
    EXPECT_EQ(ListRows(206), std::vector<std::string>{"L0090"});
    EXPECT_EQ(ListRows(214), std::vector<std::string>{"Nx"});
    EXPECT_EQ(Text(250), "NZE=3;Z-BIAS=15/70/15;Y-BIAS/NYE=2/10,8/10,90/10");
    EXPECT_TRUE(Enabled(DLG_OK));
    Click(DLG_CANCEL);

    Opened() = nullptr;
    DeleteStoreItem(nx);
    DeleteStoreItem(loading);
    Select(&AnalysisSelection.loadings, {ny});
    Open<FreeEdgeSpecDlgProc>("FESDLG", 0);
    EXPECT_EQ(ListRows(214), std::vector<std::string>{"No applicable loads in the active case"});
    EXPECT_FALSE(Enabled(DLG_OK));
    EXPECT_FALSE(Enabled(351));
    EXPECT_EQ(AnyFreeEdgeLoad(), 0);
}

// Two laminates and three loads give six solver runs, laminate by laminate,
// each with the pair alone selected; afterwards the selections are as
// before, and without results the run failed.
TEST_F(FreeEdgeRunTest, EveryPairRunsLaminateByLaminate)
{
    Handle first = CrossPly("A1");
    Handle second = CrossPly("A2");
    Handle p1 = ForceLoad("P1", 1.0), p2 = ForceLoad("P2", 2.0), p3 = ForceLoad("P3", 3.0);
    Select(&AnalysisSelection.laminates, {first, second});
    Select(&AnalysisSelection.loadings, {p1, p2, p3});
    AddInputMacro();
    Open<FreeEdgeSpecDlgProc>("FESDLG", 0);
    RecordedMessages().clear();
    Click(DLG_OK);
    AppJoinThreads();
    EXPECT_EQ(SolvedPairs, (std::vector<std::string>{"A1/P1", "A1/P2", "A1/P3", "A2/P1", "A2/P2", "A2/P3"}));
    EXPECT_EQ(SelectedNames(AnalysisSelection.laminates, VRL_Name), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(SelectedNames(AnalysisSelection.loadings, VRD_Name), (std::vector<std::string>{"P1", "P2", "P3"}));
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"Analysis failed."});
    EXPECT_EQ(AppGetWindowTitle(Opened()), "Laminate free edge - analysis specification");
    EXPECT_TRUE(Enabled(DLG_OK));

    // A model the solver refused for its size, in any pair, is the reason
    // given.
    RefuseFirstModel = 1;
    SolvedPairs.clear();
    RecordedMessages().clear();
    Click(DLG_OK);
    AppJoinThreads();
    EXPECT_EQ(SolvedPairs.size(), 6u);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"Analysis failed. FE model was too large."});
}

// Without the input macro every pair says so, none runs, and the run fails.
TEST_F(FreeEdgeRunTest, WithoutTheInputMacroEveryPairSaysSo)
{
    Handle second = CrossPly("A2");
    Select(&AnalysisSelection.laminates, {CrossPly("A1"), second});
    Select(&AnalysisSelection.loadings, {ForceLoad("P1", 1.0)});
    AddMacro(36, 21, "another view", folder.Write("macros/other.kmf", "\"x\"\n"));
    Open<FreeEdgeSpecDlgProc>("FESDLG", 0);
    RecordedMessages().clear();
    Click(DLG_OK);
    AppJoinThreads();
    EXPECT_TRUE(SolvedPairs.empty());
    EXPECT_EQ(MessageRecorder::Lines(),
              (std::vector<std::string>{"No macro for creating FES input file", "No macro for creating FES input file",
                                        "Analysis failed."}));
    EXPECT_EQ(AnalysisSelection.laminates->count, 2);
}

// A case folder that cannot be written stops OK before anything runs.
TEST_F(FreeEdgeRunTest, AnUnwritableCaseFolderRunsNothing)
{
    Select(&AnalysisSelection.laminates, {CrossPly("A1")});
    Select(&AnalysisSelection.loadings, {ForceLoad("P1", 1.0)});
    AddInputMacro();
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (AppIsCurrentDirWritable() != 0) {
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
        GTEST_SKIP() << "the folder stays writable for this user";
    }
    Open<FreeEdgeSpecDlgProc>("FESDLG", 0);
    RecordedMessages().clear();
    Click(DLG_OK);
    AppJoinThreads();
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
    EXPECT_TRUE(SolvedPairs.empty());
    EXPECT_EQ(MessageRecorder::Lines(),
              std::vector<std::string>{"You must have write access to the case directory to perform the analysis"});
}

// Cancel while the solver runs stops that pair and skips the rest: no
// result remains, the selections are as before and the dialog takes a new
// OK.
TEST_F(FreeEdgeRunTest, CancelStopsThePairAndSkipsTheRest)
{
    Handle first = CrossPly("A1");
    Select(&AnalysisSelection.laminates, {first, CrossPly("A2")});
    Select(&AnalysisSelection.loadings, {ForceLoad("P1", 1.0)});
    AddInputMacro();
    folder.Write("fes.rfe", "[case]\n   name = FreeEdgeCase\n");
    WaitForCancel = 1;
    Open<FreeEdgeSpecDlgProc>("FESDLG", 0);
    RecordedMessages().clear();
    Click(DLG_OK);
    while (SolverEntered.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    AppDeliverPostedMessages();
    EXPECT_EQ(AppGetWindowTitle(Opened()), "Laminate free edge - analysis in progress");
    EXPECT_FALSE(Enabled(350));
    Click(DLG_CANCEL);
    AppJoinThreads();
    AppDeliverPostedMessages();
    EXPECT_EQ(SolvedPairs, std::vector<std::string>{"A1/P1"});
    EXPECT_EQ(GetItemCount(IT_FESRES), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "fes.rfe"));
    EXPECT_EQ(SelectedNames(AnalysisSelection.laminates, VRL_Name), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(SelectedNames(AnalysisSelection.loadings, VRD_Name), std::vector<std::string>{"P1"});
    EXPECT_EQ(AppGetClosedCode(Opened()), 0) << "Cancel during the run leaves the dialog open";
    EXPECT_EQ(AppGetWindowTitle(Opened()), "Laminate free edge - analysis specification");
    EXPECT_TRUE(Enabled(DLG_OK));
    EXPECT_TRUE(MessageRecorder::Lines().empty()) << ::testing::PrintToString(MessageRecorder::Lines());

    WaitForCancel = 0;
    SolvedPairs.clear();
    Click(DLG_OK);
    AppJoinThreads();
    EXPECT_EQ(SolvedPairs, (std::vector<std::string>{"A1/P1", "A2/P1"}));
}

class FreeEdgeMeshTest : public FreeEdgeDialogTest {
protected:
    // Runs FESOLMESHDLG headless; the body acts on it once it is shown.
    static int RunMesh(const std::function<void(kvDialog*)>& body)
    {
        AppHooks.dialogShown = body;
        const int closed = AppRunDialog(nullptr, "FESOLMESHDLG", FreeEdgeMeshDlgProc, 0);
        AppHooks.dialogShown = nullptr;
        return closed;
    }
    static std::string Field(kvDialog* dialog, int id) { return AppGetText(AppGetControl(dialog, id)); }
};

// Every layout shows its built-in thicknesses, the stored NZE its stored
// ones; only the fields of the chosen NZE are enabled, and a click on
// another NZE moves them.
TEST_F(FreeEdgeMeshTest, LayoutsShowTheirDefaultsAndTheStoredValues)
{
    const int stored[5] = {10, 20, 40, 20, 10};
    SetItemIntVar(VRG_nze, 5, options);
    for (int k = 0; k < 5; ++k)
        SetItemDoubleVar(stored[k], VRG_bias1 + k, options);
    RunMesh([](kvDialog* dialog) {
        const struct {
            int id;
            const char* text;
        } shown[] = {{491, "100"}, {492, "50"}, {493, "50"}, {494, "15"}, {498, "70"}, {499, "15"},
                     {495, "10"},  {500, "40"}, {501, "40"}, {502, "10"}, {496, "10"}, {497, "20"},
                     {503, "40"},  {504, "20"}, {505, "10"}, {181, "2"},  {182, "10"}, {184, "8"},
                     {185, "10"},  {187, "90"}, {188, "10"}};
        for (const auto& c : shown)
            EXPECT_EQ(Field(dialog, c.id), c.text) << c.id;
        EXPECT_EQ(DlgIsChecked(dialog, 293), 1);
        EXPECT_TRUE(AppIsWidgetEnabled(AppGetControl(dialog, 496)));
        EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, 494)));
        AppSetCheck(dialog, 267, 1);
        AppDispatchMessage(AnyWidget(dialog), 267, EV_CLICKED);
        EXPECT_EQ(DlgIsChecked(dialog, 293), 0);
        EXPECT_TRUE(AppIsWidgetEnabled(AppGetControl(dialog, 494)));
        EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, 496)));
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    });
    EXPECT_EQ(GetItemIntVar(options, VRG_nze), 5) << "Cancel stores nothing";
}

// OK checks the fields in order and stores the mesh, or refuses with the
// first failing check and stores nothing.
TEST_F(FreeEdgeMeshTest, OkStoresTheMeshOrRefusesItsFirstBadField)
{
    const std::string unchanged = "NZE=3;Z-BIAS=15/70/15;Y-BIAS/NYE=2/10,8/10,90/10";
    struct Case {
        int radio;
        std::vector<std::pair<int, const char*>> fields;
        std::vector<std::string> answers;
        int button;
        int closed;
        const char* said; // a message or question of the run, "" for none
        std::string summary;
    };
    const Case cases[] = {
        {267, {{494, "15"}, {181, "100"}, {184, "0"}, {187, "0"}, {182, "8"}, {185, "x"}}, {}, DLG_OK, DLG_OK, "",
         "NZE=3;Z-BIAS=15/70/15;Y-BIAS/NYE=100/8"},
        {258, {{181, "100"}, {184, "0"}, {187, "0"}, {182, "8"}}, {}, DLG_OK, DLG_OK, "",
         "NZE=1;Z-BIAS=100;Y-BIAS/NYE=100/8"},
        {293, {{496, "10"}, {497, "20"}}, {}, DLG_OK, DLG_OK, "", "NZE=5;Z-BIAS=10/20/40/20/10;Y-BIAS/NYE=2/10,8/10,90/10"},
        {291, {{495, "12.5"}}, {}, DLG_OK, DLG_OK, "", "NZE=4;Z-BIAS=12.5/37.5/37.5/12.5;Y-BIAS/NYE=2/10,8/10,90/10"},
        {267, {{494, "50"}}, {}, DLG_OK, MSG_CLOSE, "Value (50) must be > 0 and < 50", unchanged},
        {293, {{496, "20"}, {497, "30"}}, {}, DLG_OK, MSG_CLOSE, "Sum of entries (20+30=50) must be less than 50",
         unchanged},
        {267, {{181, "60"}, {184, "0"}, {187, "0"}, {182, "10"}, {185, "5"}}, {"ok"}, DLG_OK, DLG_OK,
         "Adjust value 0 to 40 (60+40=100)", "NZE=3;Z-BIAS=15/70/15;Y-BIAS/NYE=60/10,40/5"},
        {267, {{181, "60"}, {184, "0"}, {187, "0"}, {182, "10"}, {185, ""}}, {"ok"}, DLG_OK, MSG_CLOSE,
         "Value must be given", unchanged},
        {267, {{181, "10"}, {184, "50"}, {187, "30"}}, {"cancel"}, DLG_OK, MSG_CLOSE,
         "Adjust value 30 to 40 (10+50+40=100)", unchanged},
        {267, {{181, "50"}, {184, "0"}, {187, "20"}}, {}, DLG_OK, MSG_CLOSE,
         "3rd Y-BIAS cannot be non-zero when 2nd Y-BIAS is zero", unchanged},
        {267, {{181, "0"}}, {}, DLG_OK, MSG_CLOSE, "Value (0) must be > 0 and <= 100", unchanged},
        {267, {{182, "0"}}, {}, DLG_OK, MSG_CLOSE, "Value must be at least 1", unchanged},
        {293, {{496, "10"}, {497, "20"}, {181, "50"}}, {}, DLG_CANCEL, DLG_CANCEL, "", unchanged},
    };
    for (const Case& c : cases) {
        ResetAnalysisOptions();
        RecordedMessages().clear();
        AppSetScriptedAnswers(c.answers);
        const int closed = RunMesh([&](kvDialog* dialog) {
            AppSetCheck(dialog, c.radio, 1);
            AppDispatchMessage(AnyWidget(dialog), c.radio, EV_CLICKED);
            for (const auto& [id, text] : c.fields)
                AppEdit_SetText(text, AppGetControl(dialog, id));
            AppDispatchMessage(AnyWidget(dialog), c.button, EV_CLICKED);
        });
        const std::string trace = std::string(c.said) + " " + ::testing::PrintToString(MessageRecorder::Lines());
        EXPECT_EQ(closed, c.closed) << trace;
        EXPECT_EQ(FormatFreeEdgeMeshText(), c.summary) << trace;
        if (c.said[0] != '\0')
            EXPECT_TRUE(Said(c.said)) << trace;
        else
            EXPECT_FALSE(Said("Value")) << trace;
    }
    // The counts of sections left out keep their values.
    EXPECT_EQ(GetItemIntVar(options, VRG_ar_22), 10);
}

class FreeEdgeResultTest : public FreeEdgeDialogTest {
protected:
    // A result of the laminate, load and mesh with the interfaces, two rows
    // each.
    static Handle AddResult(const char* laminateName, const char* load, const char* mesh, int interfaces)
    {
        Handle result = CreateStoreItem(IT_FESRES);
        SetItemStringVar(VRFR_LamName, result, laminateName);
        SetItemStringVar(VRFR_LoadName, result, load);
        SetItemStringVar(VRFR_MeshName, result, mesh);
        SetItemIntVar(VRFR_zn, interfaces + 2, result);
        SetItemIntVar(VRFR_yn, 2 * interfaces, result);
        for (int row = 0; row < 2 * interfaces; ++row) {
            SetItemIntTblVar(VRFR_IF, row, result, row / 2);
            SetItemIntTblVar(VRFR_IFsel, row, result, 0);
        }
        return result;
    }
    static void Pick(int id, int row)
    {
        AppListBox_Select(row, AppGetControl(Opened(), id));
        AppDispatchMessage(AnyWidget(Opened()), id, EV_SELECTION);
    }
    static std::vector<int> Marked(Handle result)
    {
        std::vector<int> marks;
        for (int row = 0; row < GetItemIntVar(result, VRFR_yn); ++row)
            marks.push_back(GetItemIntTblVar(VRFR_IFsel, result, row));
        return marks;
    }
};

// The lists refill on laminate and load changes, the macro list follows the
// number of selected interfaces, 1150 marks the rows without running, and
// Close keeps the choice for the next opening.
TEST_F(FreeEdgeResultTest, ListsRefillAndTheMacrosFollowTheInterfaces)
{
    AddResult("L1", "P1", "M", 2);
    Handle second = AddResult("L1", "P2", "M", 3);
    AddResult("L2", "P1", "M", 1);
    SetCurrentItem(laminate);
    AddMacro(37, 67, "one");
    AddMacro(37, 68, "several");
    Open<FreeEdgeResultDlgProc>("FERESULTDLG", 0);
    EXPECT_EQ(ListRows(627), (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(ListRows(622), (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(ListRows(624), std::vector<std::string>{"M"});
    EXPECT_EQ(ListRows(106), (std::vector<std::string>{"Interface 1", "Interface 2"}));
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"one"});

    Pick(622, 1);
    EXPECT_EQ(ListRows(106), (std::vector<std::string>{"Interface 1", "Interface 2", "Interface 3"}));
    Pick(106, 2);
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"several"});
    ForcedMacroOutputFile = folder / "page.txt";
    AppDispatchMessage(AnyWidget(Opened()), 1150, 0);
    ForcedMacroOutputFile.clear();
    EXPECT_FALSE(std::filesystem::exists(folder / "page.txt")) << "1150 runs no macro";
    EXPECT_EQ(Marked(second), (std::vector<int>{1, 1, 0, 0, 1, 1}));
    EXPECT_EQ(GetCurrentItem(IT_FESRES), second);
    EXPECT_EQ(AnalysisSelection.loadings->count, 0) << "no load of the case is named P2";

    Pick(627, 1);
    EXPECT_EQ(ListRows(622), std::vector<std::string>{"P1"});
    EXPECT_EQ(ListRows(106), std::vector<std::string>{"Interface 1"});
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"one"});
    Click(DLG_CANCEL);
    EXPECT_EQ(FreeEdgeResultDialog(), nullptr);

    Opened() = nullptr;
    Open<FreeEdgeResultDlgProc>("FERESULTDLG", 0);
    EXPECT_EQ(DlgGetListSelectionText(Opened(), 627).value_or(""), "L2");
    EXPECT_EQ(ListRows(106), std::vector<std::string>{"Interface 1"});

    // No interface selected: Show says so.
    kvWidget* interfaces = AppGetControl(Opened(), 106);
    AppListBox_Clear(interfaces);
    AppListBox_Insert("Interface 1", interfaces, -1);
    RecordedMessages().clear();
    Click(DLG_OK);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"Select interface(s) first"});
}

// Without results Show is disabled and the dialog says why.
TEST_F(FreeEdgeResultTest, WithoutResultsShowIsDisabled)
{
    RecordedMessages().clear();
    Open<FreeEdgeResultDlgProc>("FERESULTDLG", 0);
    EXPECT_FALSE(Enabled(DLG_OK));
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"No free edge results for this case"});
}

} // namespace
