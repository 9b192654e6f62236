// Tests of the object loops: what each pass makes current, the index that
// `index.` reads during and after a loop, and how loops end.
#include "macro/words_fixture.h"

namespace {

TEST_F(MacroWordsTest, LaminateLoopWalksTheSelectionAtTheAngleOfTheAngleLoop)
{
    // Walk runs the loop and collects what the function returns on each pass.
    auto names = Walk(ML_LAMINATE, [&] {
        return std::make_pair(std::string(GetStringVar(VRL_Name)), GetLoopIndex(loops, SLOT_LAMINATE));
    });
    EXPECT_EQ(names, (std::vector<std::pair<std::string, int>>{{"L1", 0}, {"L2", 1}}));
    // Once the loop has ended, its index reads -1 again.
    EXPECT_EQ(GetLoopIndex(loops, SLOT_LAMINATE), -1);
    // Without an angle loop the laminate angle is the list's first angle;
    // inside one it follows the angle loop.
    EXPECT_EQ(GetDoubleVar(VRG_LamAngle), 0.0);
    auto angles = Walk(ML_ANGLE, [&] {
        std::vector<double> seen;
        // The protocol of every loop: the start and each next call return 1 when a pass is to run,
        // 0 when the loop is over and -1 when the whole run must end.
        for (int more = MacroLoopStart(loops, ML_LAMINATE); more == 1; more = MacroLoopNext(loops, ML_LAMINATE))
            seen.push_back(GetDoubleVar(VRG_LamAngle));
        return seen;
    });
    EXPECT_EQ(angles, (std::vector<std::vector<double>>{{0.0, 0.0}, {45.0, 45.0}}));
}

// A null list and a list without entries must behave alike: the start returns 0, the block is
// skipped and the index stays at -1.
TEST_F(MacroWordsTest, EmptyOrMissingListsSkipTheBlock)
{
    DeleteArray(&AnalysisSelection.laminates);
    EXPECT_EQ(MacroLoopStart(loops, ML_LAMINATE), 0);
    EXPECT_EQ(GetLoopIndex(loops, SLOT_LAMINATE), -1);
    AnalysisSelection.laminates = Handles({});
    EXPECT_EQ(MacroLoopStart(loops, ML_LAMINATE), 0);
    EXPECT_EQ(MacroLoopStart(loops, ML_PLY), 0);
    EXPECT_EQ(MacroLoopStart(loops, ML_SELECT), 0);
}

// The ply angle has to follow the layer even where the ply stays the same: the first two layers
// are both GE, at 30 and -30 degrees.
TEST_F(MacroWordsTest, LayerLoopMakesEachLayersPlyCurrentAtItsAngle)
{
    SetCurrentItem(second);
    auto layers = Walk(ML_LAYER, [&] {
        return std::make_tuple(GetLoopIndex(loops, SLOT_LAYER), std::string(GetStringVar(VRP_Name)),
                               GetDoubleVar(VRG_PlyAngle));
    });
    EXPECT_EQ(layers, (std::vector<std::tuple<int, std::string, double>>{
                          {0, "GE", 30.0}, {1, "GE", -30.0}, {2, "CE", 0.0}}));
    EXPECT_EQ(GetLoopIndex(loops, SLOT_LAYER), -1);
}

// The loop has to keep its own place. If it went on from the current layer, the block's jump to
// the last layer would end it after the first pass, with 0 degrees as the only angle.
TEST_F(MacroWordsTest, LayerLoopFindsItsPlaceWhenTheBlockMovedTheCurrentLayer)
{
    SetCurrentItem(first);
    std::vector<double> angles;
    for (int more = MacroLoopStart(loops, ML_LAYER); more == 1; more = MacroLoopNext(loops, ML_LAYER)) {
        angles.push_back(GetDoubleVar(VRY_Ltheta));
        SetCurrentItem(GetNthItem(2, IT_LAYER)); // the block makes the last layer current
    }
    EXPECT_EQ(angles, (std::vector<double>{0.0, 45.0, 90.0}));
}

TEST_F(MacroWordsTest, LoopsOverAllLaminatesAndLoadsNest)
{
    auto pairs = Walk(ML_ALLLAMINATE, [&] {
        std::string names = GetStringVar(VRL_Name);
        // The inner loop starts over for each laminate, so its load index runs 0, 1 both times.
        for (int more = MacroLoopStart(loops, ML_LOAD); more == 1; more = MacroLoopNext(loops, ML_LOAD))
            names += std::string(" ") + GetStringVar(VRD_Name) + std::to_string(GetLoopIndex(loops, SLOT_LOAD));
        return names;
    });
    EXPECT_EQ(pairs, (std::vector<std::string>{"L1 A0 B1", "L2 A0 B1"}));
}

TEST_F(MacroWordsTest, BoundaryConditionLoopsCountEveryConditionButVisitTheirType)
{
    Handle panel = CreateStoreItem(IT_CPLATE);
    SetCurrentItem(panel);
    // The types alternate, so a loop that numbered only the conditions it visits would give 0, 1.
    // The expected 1, 3 and 0, 2 show that the index is the place among all conditions of the
    // panel.
    for (int type : {0, 1, 0, 1}) {
        Handle condition = CreateStoreItem(IT_BCOND);
        SetItemIntVar(VRBC_Type, type, condition);
    }
    auto panelIndexes = Walk(ML_PANELBCOND, [&] { return loops.index[SLOT_PANELBCOND]; });
    EXPECT_EQ(panelIndexes, (std::vector<int>{1, 3}));
    auto cylinderIndexes = Walk(ML_CYLBCOND, [&] { return loops.index[SLOT_CYLBCOND]; });
    EXPECT_EQ(cylinderIndexes, (std::vector<int>{0, 2}));
}

TEST_F(MacroWordsTest, LoadParameterLoopRunsUntilItsValueReachesTheEnd)
{
    Handle envelope = CreateStoreItem(IT_ENV);
    SetCurrentItem(envelope);
    struct Case {
        double from, to, step;
        int passes; // -1: the run ends
    };
    // The last pass is the first one whose value reaches or passes the end: from 10 to 22 by 5 the
    // values are 10, 15, 20 and 25, four passes. A start at or beyond the end gives one pass
    // whatever the step, as 20 to 20 by 0 shows. Otherwise a zero, negative or undefined step
    // could never arrive and ends the run.
    const Case cases[] = {
        {10, 20, 5, 3}, {10, 22, 5, 4}, {30, 20, 5, 1}, {10, 20, 0, -1}, {10, 20, -5, -1}, {10, 20, DBL_MAX, -1},
        {20, 20, 0, 1},
    };
    for (const Case& c : cases) {
        SetItemDoubleVar(c.from, VRE_EnvParaFrom, envelope);
        SetItemDoubleVar(c.to, VRE_EnvParaTo, envelope);
        SetItemDoubleVar(c.step, VRE_EnvParaStep, envelope);
        int passes = 0;
        int more = MacroLoopStart(loops, ML_LOADPAR);
        // The bound of 100 passes turns a loop that never ends into a failed check instead of a
        // hanging test.
        for (; more == 1 && passes < 100; more = MacroLoopNext(loops, ML_LOADPAR))
            ++passes;
        EXPECT_EQ(more == -1 ? -1 : passes, c.passes) << c.from << " " << c.to << " " << c.step;
    }
}

// A count of 0 must skip the block rather than run it once. A count of 3 gives the indexes 0 to 2,
// and the index is -1 again afterwards.
TEST_F(MacroWordsTest, CountLoopsRunTheirCountAndSomeSkipAnEmptyCount)
{
    SetCurrentItem(first);
    SetItemIntVar(VRL_ntheta, 0, first);
    EXPECT_EQ(MacroLoopStart(loops, ML_NTHETA), 0);
    SetItemIntVar(VRL_ntheta, 3, first);
    auto indexes = Walk(ML_NTHETA, [&] { return GetLoopIndex(loops, 16); });
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(GetLoopIndex(loops, 16), -1);
}

TEST(MacroLoopIndex, KindsWordsAndStartValues)
{
    // The state is local and is reset first, so the indexes checked are those seen before any loop
    // has run.
    MacroLoopState state;
    ResetMacroLoopState(state);
    struct Case {
        int kind;
        int index;
    };
    // Some kinds start at -1 and others at 0, so an index read outside a loop depends on its kind.
    // Numbers outside the table, such as 49 and -1, read as -1.
    const Case cases[] = {{0, -1}, {1, -1}, {2, -1}, {3, -1}, {4, -1}, {5, -1}, {6, 0}, {11, -1},
                          {12, -1}, {21, 0}, {48, 0}, {49, -1}, {-1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(GetLoopIndex(state, c.kind), c.index) << c.kind;
    EXPECT_EQ(FindLoopKind("ply"), 0);
    EXPECT_EQ(FindLoopKind("cylindersegment"), 48);
    EXPECT_EQ(FindLoopKind("panel"), -1);
    EXPECT_EQ(FindMacroLoop("tablevar"), ML_TABLEVAR);
    EXPECT_EQ(FindMacroLoop("alllaminate"), ML_ALLLAMINATE);
}

} // namespace

namespace {

// Both loops change an item while they run, the ply's environment or the strength set's name, and
// must restore the old value at the end.
TEST_F(MacroWordsTest, EnvironmentAndStrengthSetLoopsPutThePlyBack)
{
    SetCurrentItem(glass);
    // Adds an environment set to the glass ply. The moisture is 0 in all of them, so only type,
    // temperature and name tell them apart.
    auto addSet = [&](int type, double temperature, const char* strengthSet) {
        Handle set = AllocItem(IT_PLYENVIRON);
        AppendChildItem(glass, set);
        SetItemIntVar(VRPV_type, type, set);
        SetItemDoubleVar(temperature, VRPV_temperature, set);
        SetItemDoubleVar(0.0, VRPV_moisture, set);
        SetItemStringVar(VRPV_StrengthSetName, set, strengthSet);
        return set;
    };
    Handle nominal = addSet(0, 20.0, "Nominal");
    addSet(1, 50.0, "Hidden");
    addSet(0, 80.0, "Hot");
    // Gives the ply the same temperature and moisture as the Nominal set, the state it must come
    // back to.
    SetItemDoubleVar(20.0, VRP_Env_Temp, glass);
    SetItemDoubleVar(0.0, VRP_Env_Moist, glass);
    auto temperatures = Walk(ML_PLYENV, [&] {
        return std::make_pair(GetLoopIndex(loops, 42), GetItemDoubleVar(VRP_Env_Temp, glass));
    });
    // The set of type 1 is passed over but still counted, so the 80 degree set has index 2. The
    // loop leaves off at 80, and the check for 20 below shows that the ply was put back.
    EXPECT_EQ(temperatures, (std::vector<std::pair<int, double>>{{0, 20.0}, {2, 80.0}}));
    EXPECT_EQ(GetItemDoubleVar(VRP_Env_Temp, glass), 20.0);

    // Here it is the sets of type 1 that the loop visits, so A-basis must not appear. Each pass
    // writes the name of its set into the Nominal set, which has its own name back once the loop
    // is over.
    for (auto [type, name] : {std::pair{0, "A-basis"}, std::pair{1, "B-basis"}, std::pair{1, "Mean"}}) {
        Handle set = AllocItem(IT_STRESSSET);
        AppendChildItem(nominal, set);
        SetItemIntVar(VRSS_Type, type, set);
        SetItemStringVar(VRSS_Name, set, name);
    }
    auto names = Walk(ML_STRENGTHSET, [&] { return std::string(GetItemStringVar(VRPV_StrengthSetName, nominal)); });
    EXPECT_EQ(names, (std::vector<std::string>{"B-basis", "Mean"}));
    EXPECT_STREQ(GetItemStringVar(VRPV_StrengthSetName, nominal), "Nominal");
}

} // namespace

namespace {

// The value lists an analysis leaves for the coordinate, stiffener and
// fastener loops; emptied again after each test.
class MacroValueListLoopTest : public MacroWordsTest {
protected:
    // The lists are global, so they are deleted here even when a test stopped early, and before
    // the base class takes down its own items.
    void TearDown() override
    {
        for (Array** list : {&MacroCoordinateLists[0], &MacroCoordinateLists[1], &MacroStiffenerPositions,
                             &MacroFastenerList})
            DeleteArray(list);
        MacroWordsTest::TearDown();
    }

    // A moisture result with history items at the times and, under one
    // environment, temperature distribution items at the depths.
    static void MakeMoistureResult(std::initializer_list<double> times, std::initializer_list<double> depths)
    {
        CreateStoreItem(IT_MOISTRES);
        for (double time : times)
            SetItemDoubleVar(time, VRMT_time, CreateStoreItem(IT_MOISTDIFF));
        Handle environment = CreateStoreItem(IT_ENVIRON);
        for (double depth : depths)
            SetItemDoubleVar(depth, VRTD_z, CreateStoreItem(IT_TEMPDIST));
        SetCurrentItem(environment);
    }

    // Returns the key value of the current item of the type, or -1.0 if none is current. None of
    // the times and depths used in these tests is -1.0, so the two cases cannot be confused.
    static double CurrentKey(int type, int var)
    {
        Handle item = GetCurrentItem(type);
        return item != nullptr ? GetItemDoubleVar(var, item) : -1.0;
    }
};

TEST_F(MacroValueListLoopTest, CoordinateLoopsSetTheirOptionAndFindTheResultAtIt)
{
    MakeMoistureResult({2.5, 5.0}, {-1e-3, 1e-3});
    Handle notch = CreateStoreItem(IT_NTCRES);
    // The notch result must exist before the loop, or finding none afterwards would prove nothing.
    ASSERT_NE(notch, nullptr);
    MacroCoordinateLists[0] = Doubles({2.5, 4.0, 5.0});
    auto times = Walk(ML_COORD_1, [&] {
        return std::make_tuple(GetLoopIndex(loops, 22), GetDoubleVar(VRG_ntc_phi), CurrentKey(IT_MOISTDIFF, VRMT_time));
    });
    // At 4.0 no history item matches: the one of 2.5 stays current.
    EXPECT_EQ(times, (std::vector<std::tuple<int, double, double>>{{0, 2.5, 2.5}, {1, 4.0, 2.5}, {2, 5.0, 5.0}}));
    EXPECT_EQ(GetNthItem(0, IT_NTCRES), nullptr) << "the loop starts without notch results";
    EXPECT_EQ(GetLoopIndex(loops, 22), -1);

    // The depths are given in descending order to show that the loop follows the list and does not
    // sort it.
    MacroCoordinateLists[1] = Doubles({1e-3, -1e-3});
    auto depths = Walk(ML_COORD_2, [&] { return std::make_pair(GetDoubleVar(VRG_ntc_n), CurrentKey(IT_TEMPDIST, VRTD_z)); });
    EXPECT_EQ(depths, (std::vector<std::pair<double, double>>{{1e-3, 1e-3}, {-1e-3, -1e-3}}));
    EXPECT_EQ(GetDoubleVar(VRG_ntc_n), DBL_MAX) << "undefined once the loop ends";
}

// A report that reads a distribution or history value with none current gets
// the item at the option's depth or time.
TEST_F(MacroValueListLoopTest, ReadingAResultValueFindsTheItemAtTheOption)
{
    MakeMoistureResult({2.5, 5.0}, {-1e-3, 1e-3});
    // Each case names the variable to read, the option that holds the place, its value, and the
    // type and key of the item that must become current. The second case reads the time of a
    // distribution item, yet the item is still found by its depth.
    const struct {
        int var;
        int option;
        double value;
        int type;
        int key;
    } cases[] = {
        {VRTD_T, VRG_ntc_n, 1e-3, IT_TEMPDIST, VRTD_z},
        {VRTD_time, VRG_ntc_n, -1e-3, IT_TEMPDIST, VRTD_z},
        {VRMT_m_rel, VRG_ntc_phi, 5.0, IT_MOISTDIFF, VRMT_time},
    };
    for (const auto& c : cases) {
        // With no item of the type current, the evaluation itself has to look one up from the
        // option.
        ClearCurrentItemTree(c.type);
        SetDoubleVar(c.option, c.value);
        EvaluateVar(c.var);
        EXPECT_EQ(CurrentKey(c.type, c.key), c.value) << c.var;
    }
}

// The stiffener loop puts each position into an option, while the fastener loop writes the
// fastener number into the joint's load item, so each is checked where its value lands.
TEST_F(MacroValueListLoopTest, StiffenerAndFastenerLoopsWalkTheirLists)
{
    MacroStiffenerPositions = Doubles({0.1, 0.3});
    EXPECT_EQ(Walk(ML_STIFFENER_Y, [&] { return GetDoubleVar(VRG_pstiff_Y); }), (std::vector<double>{0.1, 0.3}));

    SetCurrentItem(CreateStoreItem(IT_MJOINT));
    Handle loads = CreateStoreItem(IT_MJLOADS);
    MacroFastenerList = CreateArray(0, SK_INT_TBL);
    for (int fastener : {0, 1, 2})
        SetIntArrayElem(fastener, MacroFastenerList, fastener);
    EXPECT_EQ(Walk(ML_FASTENER, [&] { return GetItemIntVar(loads, VRCL_current_fast); }), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(GetLoopIndex(loops, 35), -1);

    DeleteArray(&MacroFastenerList);
    EXPECT_EQ(MacroLoopStart(loops, ML_FASTENER), 0) << "a missing list skips the block";
    EXPECT_EQ(MacroLoopStart(loops, ML_COORD_1), 0);
}

} // namespace
