// Tests of the parametric laminates and the plate design values: a theta
// laminate at theta has the hand stiffness of its lay-up with the placeholder
// layers at +theta and -theta, a percentage laminate at x percent the hand
// stiffness of the thicknesses that x gives; both through the property
// evaluator too, also in an environment that varies through the thickness;
// the virtual laminates are gone afterwards and user laminates of their names
// untouched; each plate design run appends one row to the laminate's tables.
#include "laminate/response_fixture.h"
#include "support/plyenvironments.h"

#include "analysis/analysis.h"
#include "fes/fes.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The elements of A, B and D that a laminate result holds, by (row, column)
// of [[A, B], [B, D]].
struct StiffnessElement {
    int var;
    int row;
    int column;
};

constexpr StiffnessElement StiffnessElements[] = {
    {VRL_SA_11, 0, 0}, {VRL_SA_12, 0, 1}, {VRL_SA_16, 0, 2}, {VRL_SA_22, 1, 1}, {VRL_SA_26, 1, 2},
    {VRL_SA_66, 2, 2}, {VRL_SB_11, 0, 3}, {VRL_SB_12, 0, 4}, {VRL_SB_16, 0, 5}, {VRL_SB_22, 1, 4},
    {VRL_SB_26, 1, 5}, {VRL_SB_66, 2, 5}, {VRL_SD_11, 3, 3}, {VRL_SD_12, 3, 4}, {VRL_SD_16, 3, 5},
    {VRL_SD_22, 4, 4}, {VRL_SD_26, 4, 5}, {VRL_SD_66, 5, 5},
};

class ParametricTest : public ResponseTest {
protected:
    void SetUp() override
    {
        ResponseTest::SetUp();
        options = GetCurrentItem(IT_GENERAL);
        SetItemDoubleVar(0.0, VRG_LamAngle, options);
    }

    // A new current laminate of the kind with one layer record of the ply per
    // angle (thickness 0: the ply's nominal one), its stack built.
    Handle BuildLayup(const char* name, int kind, const std::vector<double>& angles)
    {
        laminate = MakeLaminate(name);
        for (double angle : angles)
            Layer("CE", angle);
        RebuildLaminateLayers(1, 0);
        SetItemIntVar(VRL_Type, kind, laminate);
        return laminate;
    }

    // Every A, B, D element of the result against the hand laminate, relative
    // to the largest element of its matrix.
    static void ExpectStiffness(Handle result, const HandLaminate& hand, const std::string& what)
    {
        ASSERT_NE(result, nullptr) << what;
        std::array<double, 36> abd = hand.ABD();
        auto scale = [&](int row, int column) {
            int r0 = row / 3 * 3, c0 = column / 3 * 3;
            double largest = 0.0;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    largest = std::max(largest, std::fabs(abd[(r0 + i) * 6 + c0 + j]));
            return largest;
        };
        for (const StiffnessElement& e : StiffnessElements) {
            double expected = abd[e.row * 6 + e.column];
            ExpectRelative(GetItemDoubleVar(e.var, result), expected, 1e-9, scale(e.row, e.column),
                           what + " " + GetVarName(e.var));
        }
    }

    // The laminate's only result; null (with a failure) when it has another
    // number of results.
    static Handle OnlyResult(Handle item)
    {
        std::vector<Handle> results = ChildrenOf(item, IT_LAMRES);
        EXPECT_EQ(results.size(), 1u);
        return results.size() == 1 ? results[0] : nullptr;
    }

    static std::vector<Handle> LaminatesNamed(const char* name)
    {
        std::vector<Handle> found;
        for (Handle item : ChildrenOf(CurrentCase, IT_LAMINATE))
            if (const char* text = GetItemStringVar(VRL_Name, item); text != nullptr && std::strcmp(text, name) == 0)
                found.push_back(item);
        return found;
    }

    static double ReadVar(int var)
    {
        EvaluateVar(var);
        return GetDoubleVar(var);
    }

    Handle options = nullptr;
};

// ---------------------------------------------------------------------------
// Theta laminates
// ---------------------------------------------------------------------------

TEST_F(ParametricTest, AThetaLaminateAtThetaIsItsLayupWithThePlaceholdersAtPlusAndMinusTheta)
{
    struct Case {
        const char* what;
        std::vector<double> layup;                   // formal layers, 1000 the placeholder
        std::vector<double> (*stack)(double theta); // the hand stack at theta
    };
    const Case cases[] = {
        {"[+T/-T]", {1000, -1000}, [](double t) { return std::vector<double>{t, -t}; }},
        {"[0/-T/+T/90]", {0, -1000, 1000, 90}, [](double t) { return std::vector<double>{0, -t, t, 90}; }},
        {"[0/90] without placeholders", {0, 90}, [](double) { return std::vector<double>{0, 90}; }},
    };
    Handle user = BuildLayup("TH_VIRTUAL", LAM_TYPE_NORMAL, {45});
    for (const Case& c : cases) {
        Handle theta = BuildLayup(c.what, LAM_TYPE_THETA, c.layup);
        for (double angle : {30.0, -60.0, 0.0, 45.0}) {
            SetCurrentItem(theta);
            LamCalcThetaLaminate(angle);
            std::string what = std::string(c.what) + " at " + std::to_string(angle);
            // Only the result of the last parameter, keyed by it, current.
            Handle result = OnlyResult(theta);
            ASSERT_NE(result, nullptr) << what;
            EXPECT_EQ(GetItemDoubleVar(VRL_theta, result), angle) << what;
            EXPECT_EQ(GetCurrentItem(IT_LAMINATE), theta) << what;
            EXPECT_EQ(GetCurrentItem(IT_LAMRES), result) << what;
            ExpectStiffness(result, HandLaminate{c.stack(angle)}, what);
            EXPECT_NE(GetItemDoubleVar(VRL_alpha_x, result), DBL_MAX) << what << ": the thermal family came along";
        }
        // The laminate keeps its placeholders; the user's TH_VIRTUAL is the
        // only laminate of that name and is untouched.
        for (size_t k = 0; k < c.layup.size(); ++k)
            EXPECT_EQ(GetItemDoubleVar(VRY_Ltheta, Stack(theta)[k]), c.layup[k]) << c.what;
        EXPECT_EQ(LaminatesNamed("TH_VIRTUAL"), std::vector<Handle>{user}) << c.what;
    }
    EXPECT_TRUE(ChildrenOf(user, IT_LAMRES).empty());
    EXPECT_EQ(GetItemDoubleVar(VRY_Ltheta, Stack(user)[0]), 45.0);
}

TEST_F(ParametricTest, ReadingAThetaLaminatePropertyUsesTheLaminateAngleAsThetaAndKeepsIt)
{
    Handle theta = BuildLayup("T", LAM_TYPE_THETA, {1000, -1000});
    SetItemDoubleVar(30.0, VRG_LamAngle, options);
    SetCurrentItem(theta);

    ExpectRelative(ReadVar(VRL_SA_16), HandLaminate{{30, -30}}.ABD()[2], 1e-9, HandLaminate{{30, -30}}.ABD()[0],
                   "A16 at 30");
    Handle result = OnlyResult(theta);
    EXPECT_EQ(GetCurrentItem(IT_LAMRES), result);
    EXPECT_EQ(GetItemDoubleVar(VRG_LamAngle, options), 30.0);

    // The next read at the same angle finds the result: nothing computed.
    SetItemDoubleVar(-1.0, VRL_SA_11, result);
    SetCurrentItem(theta);
    EXPECT_EQ(ReadVar(VRL_SA_11), -1.0);
    EXPECT_EQ(ChildrenOf(theta, IT_LAMRES), std::vector<Handle>{result});
}

// ---------------------------------------------------------------------------
// Percentage laminates
// ---------------------------------------------------------------------------

class PercentLaminateTest : public ParametricTest {
protected:
    // A percentage laminate of a marked 0-degree and an unmarked 90-degree
    // layer of the ply's thickness.
    void SetUp() override
    {
        ParametricTest::SetUp();
        percent = MakeLaminate("P");
        Layer("CE", 0);
        Layer("CE", 90);
        SetItemIntVar(VRY_Fplayer, 1, ChildrenOf(percent, IT_FLAYER)[0]);
        RebuildLaminateLayers(1, 0);
        SetItemIntVar(VRL_Type, LAM_TYPE_P, percent);
        ASSERT_EQ(GetItemIntVar(Stack(percent)[0], VRY_Lplayer), 1);
    }

    Handle percent = nullptr;
};

TEST_F(PercentLaminateTest, TheMarkedLayersTakeXPercentOfTheThickness)
{
    const double t = CarbonEpoxy.t;
    struct Case {
        double x;
        HandLaminate hand;
    };
    const Case cases[] = {
        {25.0, {{0, 90}, CarbonEpoxy, {0.5 * t, 1.5 * t}}},
        {80.0, {{0, 90}, CarbonEpoxy, {1.6 * t, 0.4 * t}}},
        {100.0, {{0}, CarbonEpoxy, {2.0 * t}}}, // the unmarked layer is dropped
        {150.0, {{0}, CarbonEpoxy, {2.0 * t}}},
        {0.0, {{0, 90}, CarbonEpoxy, {2.0 * t * 2.220446049250313e-16 / 100.0, 2.0 * t}}},
        {-5.0, {{0, 90}, CarbonEpoxy, {2.0 * t * 2.220446049250313e-16 / 100.0, 2.0 * t}}},
    };
    Handle user = BuildLayup("PL_VIRT", LAM_TYPE_NORMAL, {45});
    SetItemDoubleVar(30.0, VRG_LamAngle, options);
    for (const Case& c : cases) {
        SetCurrentItem(percent);
        LamCalcPercentLaminate(c.x);
        std::string what = "x = " + std::to_string(c.x);
        Handle result = OnlyResult(percent);
        ASSERT_NE(result, nullptr) << what;
        EXPECT_EQ(GetItemDoubleVar(VRL_theta, result), c.x) << what << ": keyed by x as given";
        EXPECT_EQ(GetCurrentItem(IT_LAMRES), result) << what;
        ExpectStiffness(result, c.hand, what);
        EXPECT_EQ(GetItemDoubleVar(VRG_LamAngle, options), 30.0) << what;
        EXPECT_EQ(LaminatesNamed("PL_VIRT"), std::vector<Handle>{user}) << what;
    }
    EXPECT_TRUE(ChildrenOf(user, IT_LAMRES).empty());
    EXPECT_EQ(Stack(percent).size(), 2u) << "the laminate keeps its own stack";
}

TEST_F(PercentLaminateTest, ReadingAPropertyEvaluatesAtTheFractionOfTheOptions)
{
    const double t = CarbonEpoxy.t;
    SetItemDoubleVar(25.0, VRG_Fraction, options);
    SetCurrentItem(percent);
    HandLaminate hand{{0, 90}, CarbonEpoxy, {0.5 * t, 1.5 * t}};
    ExpectRelative(ReadVar(VRL_SA_11), hand.ABD()[0], 1e-9, 0.0, "A11 at 25 %");
    Handle result = GetCurrentItem(IT_LAMRES);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->parent, percent);
    EXPECT_EQ(GetItemDoubleVar(VRL_theta, result), 25.0);
    ExpectRelative(ReadVar(VRL_SD_22), hand.ABD()[4 * 6 + 4], 1e-9, 0.0, "D22 at 25 %");
}

// ---------------------------------------------------------------------------
// A through-thickness environment
// ---------------------------------------------------------------------------

// Two layers between 100 (top) and 0 (bottom), without through-thickness
// conductivity: the layer means are 75 and 25, where the ply's data differ in
// the fibre modulus.
TEST_F(ParametricTest, InADistributedEnvironmentTheVirtualLaminateCarriesTheLayersData)
{
    const double temperatures[2] = {75.0, 25.0};
    const double moduli[2] = {120e9, 160e9};
    for (int k = 0; k < 2; ++k) {
        Handle environment = AddPlyEnvironment(ply, temperatures[k], 0.0);
        SetItemDoubleVar(moduli[k], VRPV_E_1, environment);
        SetItemDoubleVar(CarbonEpoxy.E2, VRPV_E_2, environment);
        SetItemDoubleVar(CarbonEpoxy.G12, VRPV_G_12, environment);
        SetItemDoubleVar(CarbonEpoxy.nu12, VRPV_nu_12, environment);
    }
    SetDoubleVar(VRC_Env_Temp_top, 100.0);
    SetDoubleVar(VRC_Env_Temp_bottom, 0.0);
    SetDoubleVar(VRC_Env_Moist_top, 0.0);
    SetDoubleVar(VRC_Env_Moist_bottom, 0.0);
    Handle theta = BuildLayup("T", LAM_TYPE_THETA, {1000, -1000});
    SetItemDoubleVar(30.0, VRG_LamAngle, options);
    size_t laminates = ChildrenOf(CurrentCase, IT_LAMINATE).size();
    size_t plies = ChildrenOf(CurrentCase, IT_PLY).size();
    SetCurrentItem(theta);

    double a11 = ReadVar(VRL_SA_11);

    // A = sum of Qbar t with each layer's own modulus at +30 and -30.
    double A11 = 0.0, A16 = 0.0;
    for (int k = 0; k < 2; ++k) {
        PlyConstants constants = CarbonEpoxy;
        constants.E1 = moduli[k];
        std::array<double, 9> q = QbarAt(constants, k == 0 ? 30.0 : -30.0);
        A11 += q[0] * constants.t;
        A16 += q[2] * constants.t;
    }
    ExpectRelative(a11, A11, 1e-9, 0.0, "A11");
    Handle result = OnlyResult(theta);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRL_theta, result), 30.0);
    ExpectRelative(GetItemDoubleVar(VRL_SA_16, result), A16, 1e-9, A11, "A16: the layers differ");
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_LAMINATE).size(), laminates) << "no virtual laminate is left";
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_PLY).size(), plies) << "no ply copy is left";
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), theta);
}

// ---------------------------------------------------------------------------
// Plate design values
// ---------------------------------------------------------------------------

// The plate FE result values and the laminate tables they are appended to.
constexpr std::pair<int, int> PlateRows[] = {
    {VRT_RF_crit, VRL_Plate_RF_crit},     {VRT_w_max, VRL_Plate_w_max},         {VRT_Nx_max, VRL_Plate_max_efx},
    {VRT_Ny_max, VRL_Plate_max_efy},      {VRT_Nxy_max, VRL_Plate_max_efs},     {VRT_Nx_min, VRL_Plate_min_efx},
    {VRT_Ny_min, VRL_Plate_min_efy},      {VRT_Nxy_min, VRL_Plate_min_efs},     {VRT_x_max_Nx, VRL_Plate_x_max_efx},
    {VRT_y_max_Nx, VRL_Plate_y_max_efx},  {VRT_x_max_Ny, VRL_Plate_x_max_efy},  {VRT_y_max_Ny, VRL_Plate_y_max_efy},
    {VRT_x_max_Nxy, VRL_Plate_x_max_efs}, {VRT_y_max_Nxy, VRL_Plate_y_max_efs}, {VRT_x_min_Nx, VRL_Plate_x_min_efx},
    {VRT_y_min_Nx, VRL_Plate_y_min_efx},  {VRT_x_min_Ny, VRL_Plate_x_min_efy},  {VRT_y_min_Ny, VRL_Plate_y_min_efy},
    {VRT_x_min_Nxy, VRL_Plate_x_min_efs}, {VRT_y_min_Nxy, VRL_Plate_y_min_efs},
};

TEST_F(ParametricTest, APlateResultRowGoesIntoTheTwentyTablesOneElementPerCall)
{
    Handle plated = BuildLayup("Plated", LAM_TYPE_NORMAL, {0, 90});
    Handle feResult = CreateStoreItem(IT_PFEARES);
    for (int i = 0; i < 20; ++i)
        SetItemDoubleVar(100.0 + i, PlateRows[i].first, feResult);

    LamAppendPlateDesignRow(plated, nullptr);
    LamAppendPlateDesignRow(plated, feResult);

    for (int i = 0; i < 20; ++i) {
        int table = PlateRows[i].second;
        ASSERT_EQ(GetItemTblCount(table, plated), 2) << GetVarName(table);
        EXPECT_EQ(GetItemDoubleTblVar(table, plated, 0), DBL_MAX) << GetVarName(table) << ": no result";
        EXPECT_EQ(GetItemDoubleTblVar(table, plated, 1), 100.0 + i) << GetVarName(table);
    }
}

TEST_F(ParametricTest, EachPlateDesignRunAppendsOneRowAndLeavesNoPlate)
{
    // The plate elements need the ply's transverse shear moduli.
    Handle ply = FindItemByTypeName(IT_PLY, "CE");
    ASSERT_NE(ply, nullptr);
    SetItemDoubleVar(3.5e9, VRP_G_23, ply);
    SetItemDoubleVar(5e9, VRP_G_31, ply);
    Handle plated = BuildLayup("Plated", LAM_TYPE_NORMAL, {0, 90});
    Handle userPlate = CreateStoreItem(IT_PLATE);
    Handle firstLoad = CreateStoreItem(IT_PLATELOAD);
    Handle secondLoad = CreateStoreItem(IT_PLATELOAD);
    ClearCurrentItem(IT_PLATELOAD);
    AnalysisSelection.plateLoads = Handles({secondLoad, firstLoad});
    Handle spec = CreateStoreItem(IT_DESSPEC);
    SetItemDoubleVar(0.5, VRDS_plate_a, spec);
    SetItemDoubleVar(0.3, VRDS_plate_b, spec);
    SetCurrentItem(userPlate);
    SetCurrentItem(plated);

    // Each run leaves its plate result current; each call gives each table
    // one element, the value of that result.
    for (int call = 1; call <= 2; ++call) {
        EXPECT_EQ(LamCalcPlateDesignValues(), 1) << call;
        Handle feResult = GetCurrentItem(IT_PFEARES);
        ASSERT_NE(feResult, nullptr);
        for (const auto& [value, table] : PlateRows) {
            ASSERT_EQ(GetItemTblCount(table, plated), call) << GetVarName(table);
            EXPECT_EQ(GetItemDoubleTblVar(table, plated, call - 1), GetItemDoubleVar(value, feResult))
                << GetVarName(table);
        }
    }
    EXPECT_EQ(GetCurrentItem(IT_PLATELOAD), secondLoad) << "the first selected plate load";
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_PLATE), std::vector<Handle>{userPlate}) << "the temporary plate is gone";
    EXPECT_EQ(GetCurrentItem(IT_PLATE), userPlate);
    EXPECT_EQ(FesPlateMode.load(), 1);
    EXPECT_EQ(PlateAnalysisKind.load(), 0);
    EXPECT_EQ(AnalysisRunState.runKind, 4);
    EXPECT_EQ(AnalysisRunState.progressLabelId, 100);
    EXPECT_EQ(AnalysisRunState.cancel.load(), 0);
    DeleteArray(&AnalysisSelection.plateLoads);
}

TEST_F(ParametricTest, ALaminateWithoutANameGetsNoPlateDesignValues)
{
    Handle unnamed = BuildLayup("X", LAM_TYPE_NORMAL, {0});
    free(SetItemStringVar(VRL_Name, unnamed, nullptr));
    size_t plates = ChildrenOf(CurrentCase, IT_PLATE).size();
    AnalysisRunState.runKind = 7;

    EXPECT_EQ(LamCalcPlateDesignValues(), 0);

    EXPECT_EQ(GetItemTblCount(VRL_Plate_RF_crit, unnamed), 0);
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_PLATE).size(), plates);
    EXPECT_EQ(AnalysisRunState.runKind, 7) << "no run was prepared";
}

} // namespace
