// Tests of the lay-up expansion: the stacks that the modifiers give, layer
// thicknesses and z coordinates, areal mass, price, the lay-up class text, the
// letter codes and the forgetting of deleted plies and loadings.
#include "laminate/laminate_fixture.h"

#include <sstream>

namespace {

// One formal-layer record: a layer of a ply at an angle or a mark.
struct Record {
    // Decides which other fields Write uses: ply and theta for MOD_REAL_LAYER, multiplier for the
    // marks, nothing more for MOD_STOP.
    int modifier;
    const char* ply = nullptr;
    double theta = 0.0;
    int multiplier = 0;
};

// Carries no thickness, so Write calls Layer without one and the expansion takes the ply's nominal
// thickness.
Record L(const char* ply, double theta)
{
    return {MOD_REAL_LAYER, ply, theta, 0};
}

// The marks name just the modifier; the default member initializers supply a null ply, angle 0 and
// multiplier 0.
constexpr Record BS = {MOD_BLOCK};
constexpr Record BE = {MOD_STOP};
constexpr Record AB = {MOD_ANTISYMM_BAL};
constexpr Record SE = {MOD_SYMM_EVEN};
constexpr Record SO = {MOD_SYMM_ODD};

Record MU(int multiplier)
{
    return {MOD_MULTIPLIER, nullptr, 0.0, multiplier};
}

class LayupTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        for (const char* name : {"A", "B", "C", "X", "Y"})
            MakePly(name);
        // Made after the plies so that the laminate is the current item: the record helpers and
        // RebuildLaminateLayers take no laminate argument and work on the current one.
        laminate = MakeLaminate();
    }

    // Stores the records as formal layers. A stored MOD_STOP record is made by
    // hand, since NewItemWithValues finishes the lay-up with that modifier.
    void Write(const std::vector<Record>& records)
    {
        // Appends to whatever the laminate already holds, so a test that writes several lay-ups
        // must delete the old records first.
        for (const Record& record : records) {
            if (record.modifier == MOD_STOP) {
                Handle stop = AllocItem(IT_FLAYER);
                SetItemIntVar(VRY_FModifier, MOD_STOP, stop);
                // The number of records present is the index just past the last one, so the stop
                // record lands at the end, in list order.
                InsertLayerItem(CountChildItemsOfType(laminate, IT_FLAYER), stop);
            } else if (record.modifier == MOD_REAL_LAYER) {
                Layer(record.ply, record.theta);
            } else {
                Mark(record.modifier, record.multiplier);
            }
        }
    }

    // The stack as "ply angle" words, e.g. "A10 B-20".
    std::string StackText()
    {
        std::ostringstream text;
        // A position of 0 means that nothing is written yet, which keeps a space from leading the
        // text. Angles use the default stream format, so 10.0 reads "10" and an empty stack gives
        // "".
        for (Handle layer : Stack(laminate))
            text << (text.tellp() > 0 ? " " : "") << Text(layer, VRY_LPly) << GetItemDoubleVar(VRY_Ltheta, layer);
        return text.str();
    }

    Handle laminate = nullptr;
};

// ---------------------------------------------------------------------------
// Stacks of the modifiers
// ---------------------------------------------------------------------------

TEST_F(LayupTest, ModifiersGiveTheExpansionTables)
{
    struct Case {
        const char* label;
        std::vector<Record> records;
        const char* stack;
    };
    // A mark closes the innermost open group, or the whole lay-up if none is open. In the nested
    // case SE closes the inner group, B20 B20, and MU(2) then closes the outer one, A10 B20 B20,
    // and writes it twice. The odd mark leaves the last layer of its group unrepeated, the
    // antisymmetric one mirrors with the sign flipped except at 90, and multipliers 0 and 1 both
    // leave the group as it is.
    const Case cases[] = {
        {"symmetric even", {L("A", 10), L("B", 20), L("C", 30), SE}, "A10 B20 C30 C30 B20 A10"},
        {"symmetric odd", {L("A", 10), L("B", 20), L("C", 30), SO}, "A10 B20 C30 B20 A10"},
        {"antisymmetric, 90 stays 90", {L("A", 10), L("B", 20), L("C", 90), AB}, "A10 B20 C90 C90 B-20 A-10"},
        {"multiplier 3", {L("A", 10), L("B", 20), L("C", 30), MU(3)}, "A10 B20 C30 A10 B20 C30 A10 B20 C30"},
        {"multiplier 1", {L("A", 10), L("B", 20), MU(1)}, "A10 B20"},
        {"multiplier 0", {L("A", 10), L("B", 20), MU(0)}, "A10 B20"},
        {"inner group only", {L("X", 1), BS, L("A", 10), L("B", 20), SE, L("Y", 2)}, "X1 A10 B20 B20 A10 Y2"},
        {"outermost mark ends the expansion", {L("A", 10), SE, L("B", 20)}, "A10 A10"},
        {"stored block end changes nothing", {BS, L("A", 10), BE, L("B", 20), SE}, "A10 B20 B20 A10"},
        {"nested groups repeated", {BS, L("A", 10), BS, L("B", 20), SE, MU(2)}, "A10 B20 B20 A10 B20 B20"},
        {"odd mark of an empty group", {BS, SO, L("A", 10)}, "A10"},
        {"unclosed group", {L("A", 10), BS, L("B", 20)}, "A10 B20"},
        {"empty", {}, ""},
    };
    for (const Case& c : cases) {
        // Write appends, so without this the records of the previous case would come first in the
        // new stack.
        for (Handle record : ChildrenOf(laminate, IT_FLAYER))
            DeleteStoreItem(record);
        Write(c.records);
        // The first argument forces the rebuild; with 0 a stack that already exists is kept. The
        // second is the areal mass mode.
        RebuildLaminateLayers(1, 0);
        EXPECT_EQ(StackText(), c.stack) << c.label;
        std::vector<Handle> stack = Stack(laminate);
        EXPECT_EQ(GetItemIntVar(laminate, VRL_n), static_cast<int>(stack.size())) << c.label;
        // The stored indices must run from 0 without gaps, in stack order, also for the copies
        // made by a mark.
        for (int i = 0; i < static_cast<int>(stack.size()); ++i)
            EXPECT_EQ(GetItemIntVar(stack[i], VRY_Index), i) << c.label;
        // Counting from the records alone must agree with the stack that was built, for the same
        // range of records.
        int consumed = -1;
        EXPECT_EQ(CountExpandedLayers(0, static_cast<int>(c.records.size()), &consumed),
                  static_cast<int>(stack.size()))
            << c.label;
    }
}

TEST_F(LayupTest, RecordsAfterAnOutermostMarkAreNotRead)
{
    Write({L("A", 10), SE, L("B", 20)});
    std::vector<Handle> records = ChildrenOf(laminate, IT_FLAYER);
    // The expansion numbers the records it reads. With three records it would write 2 here, so a
    // surviving 77 shows that the record was not visited.
    SetItemIntVar(VRY_FIndex, 77, records[2]);
    RebuildLaminateLayers(1, 0);
    EXPECT_EQ(GetItemIntVar(records[0], VRY_FIndex), 0);
    EXPECT_EQ(GetItemIntVar(records[1], VRY_FIndex), 1);
    EXPECT_EQ(GetItemIntVar(records[2], VRY_FIndex), 77);
    int consumed = 0;
    EXPECT_EQ(CountExpandedLayers(0, 3, &consumed), 2);
    // The consumed count includes the mark itself: records A and SE, two in all. The two layers
    // counted above are A and its mirror copy.
    EXPECT_EQ(consumed, 2);
}

TEST_F(LayupTest, CopiesRememberTheirFormalLayer)
{
    Write({L("X", 1), BS, L("A", 10), L("B", 20), SE});
    RebuildLaminateLayers(1, 0);
    std::vector<int> formalIndex;
    for (Handle layer : Stack(laminate))
        formalIndex.push_back(GetItemIntVar(layer, VRY_FLayerInd));
    // The index is the position among the records, marks included: X is 0, the block start 1, A 2
    // and B 3. The mirror copies of B and A repeat 3 and 2 instead of getting numbers of their
    // own.
    EXPECT_EQ(formalIndex, (std::vector<int>{0, 2, 3, 3, 2}));
}

TEST_F(LayupTest, CountsNestedGroupsWithoutBuildingThem)
{
    Write({L("A", 0), L("B", 0), L("C", 0), SO, L("X", 0)});
    int consumed = 0;
    // Three layers with an odd mark give 3 + 2 = 5. X stands after the outermost mark and adds
    // nothing, which is why four of the five records are consumed.
    EXPECT_EQ(CountExpandedLayers(0, 5, &consumed), 5);
    EXPECT_EQ(consumed, 4);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAYER), 0);
    // The end of the range is exclusive, so 1 to 2 covers record B alone. Consumed is counted from
    // the start of the range, hence 1 and not 2.
    EXPECT_EQ(CountExpandedLayers(1, 2, &consumed), 1);
    EXPECT_EQ(consumed, 1);
}

// ---------------------------------------------------------------------------
// Thicknesses, z coordinates, mass and price
// ---------------------------------------------------------------------------

TEST_F(LayupTest, ZGrowsDownwardFromMinusHalfTheThickness)
{
    Layer("A", 0, 1.0);
    Layer("B", 0, 2.0);
    Layer("C", 0, 1.0);
    RebuildLaminateLayers(1, 0);
    EXPECT_EQ(GetItemDoubleVar(VRL_h, laminate), 4.0);
    // The total of 4 puts the top face at -2, and each layer starts where the one above ends: -2 +
    // 1 = -1, -1 + 2 = 1, 1 + 1 = 2. These values are exact in binary, so plain equality works.
    const double expected[3][2] = {{-2, -1}, {-1, 1}, {1, 2}};
    std::vector<Handle> stack = Stack(laminate);
    ASSERT_EQ(stack.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GetItemDoubleVar(VRY_Lzt, stack[i]), expected[i][0]) << i;
        EXPECT_EQ(GetItemDoubleVar(VRY_Lzb, stack[i]), expected[i][1]) << i;
    }
}

TEST_F(LayupTest, MidPlaneIsExactlyZeroDespiteRounding)
{
    // 0.1e-3 has no exact binary form, so adding up ten of them can leave a tiny remainder at the
    // middle. The fifth layer's bottom lies on the mid-plane and must still compare equal to 0.
    for (int i = 0; i < 10; ++i)
        Layer("A", 0, 0.1e-3);
    RebuildLaminateLayers(1, 0);
    EXPECT_EQ(GetItemDoubleVar(VRY_Lzb, Stack(laminate)[4]), 0.0);
}

TEST_F(LayupTest, ZeroThicknessTakesThePlysNominalThickness)
{
    Layer("A", 0);
    RebuildLaminateLayers(1, 0);
    Handle record = ChildrenOf(laminate, IT_FLAYER)[0];
    // The zero is replaced in the formal record too, not just in the expanded layer.
    EXPECT_EQ(GetItemDoubleVar(VRY_Ft, record), CarbonEpoxy.t);
    EXPECT_EQ(GetItemDoubleVar(VRY_Lt, Stack(laminate)[0]), CarbonEpoxy.t);
    EXPECT_EQ(GetItemDoubleVar(VRL_h, laminate), CarbonEpoxy.t);
}

TEST_F(LayupTest, EmptyLayupGivesEmptyTotals)
{
    RebuildLaminateLayers(1, 0);
    EXPECT_EQ(GetItemDoubleVar(VRL_h, laminate), 0.0);
    EXPECT_EQ(GetItemIntVar(laminate, VRL_n), 0);
    EXPECT_EQ(GetItemDoubleVar(VRL_m_A, laminate), 0.0);
    // DBL_MAX is the mark for an undefined value. Mass and thickness are both 0 here, so their
    // quotient has no value, while the sums themselves are a plain 0.
    EXPECT_EQ(GetItemDoubleVar(VRL_rho, laminate), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRL_PricePerUnit, laminate), 0.0);
    // With no layer there is no ply to give a currency, and -1 stands for none.
    EXPECT_EQ(GetItemIntVar(laminate, VRL_Currency), -1);
    EXPECT_STREQ(Text(laminate, VRL_LayUpClassif), "");
}

TEST_F(LayupTest, LayerWithoutPlyHasNoCoordinatesAndNoMass)
{
    SetItemDoubleVar(1.6, VRP_m_A, FindItemByName("A", VRP_Name, IT_PLY));
    SetCurrentItem(laminate);
    Layer("A", 0, 1.0);
    // No ply has this name, but the thickness is given, so the layer still counts in the total: 1
    // + 2 = 3.
    Layer("Missing", 0, 2.0);
    RebuildLaminateLayers(1, 0);
    std::vector<Handle> stack = Stack(laminate);
    EXPECT_EQ(GetItemDoubleVar(VRL_h, laminate), 3.0);
    EXPECT_EQ(GetItemPtrVar(VRY_LhPly, stack[1]), nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRY_Lzt, stack[1]), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRY_Lzb, stack[1]), DBL_MAX);
    // One layer of unknown mass makes the whole sum undefined, although ply A has an areal mass;
    // the density derived from that sum follows.
    EXPECT_EQ(GetItemDoubleVar(VRL_m_A, laminate), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRL_rho, laminate), DBL_MAX);
}

TEST_F(LayupTest, UnknownThicknessLeavesTheThicknessAndCoordinatesUndefined)
{
    Layer("A", 0, 1.0);
    // With neither a thickness nor a ply to take the nominal one from, this layer's thickness is
    // unknown. The z coordinates start at minus half the total, so even layer A, whose own
    // thickness is known, gets none.
    Layer("Missing", 0);
    RebuildLaminateLayers(1, 0);
    EXPECT_EQ(GetItemDoubleVar(VRL_h, laminate), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRY_Lzt, Stack(laminate)[0]), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRL_rho, laminate), DBL_MAX);
}

TEST_F(LayupTest, ArealMassFollowsTheMode)
{
    // Ply A: nominal thickness 0.2, areal mass 0.3, density 1; the layer is half
    // as thick.
    struct Case {
        const char* label;
        double mA;
        double rho;
        int mode;
        double expected;
    };
    // The layer is 0.1 thick against a nominal 0.2. Mode 1 prefers density, 1 * 0.1 = 0.1, and
    // without it scales the areal mass, 0.3 * 0.1 / 0.2 = 0.15. Mode 0 takes 0.3 as given and
    // falls back on density times thickness if there is no areal mass.
    const Case cases[] = {
        {"mode 0 takes the ply's areal mass unscaled", 0.3, 1.0, 0, 0.3},
        {"mode 1 takes density times thickness", 0.3, 1.0, 1, 0.1},
        {"mode 1 scales the areal mass", 0.3, DBL_MAX, 1, 0.15},
        {"mode 0 without areal mass", DBL_MAX, 1.0, 0, 0.1},
        {"neither given", DBL_MAX, DBL_MAX, 0, DBL_MAX},
    };
    Handle ply = FindItemByName("A", VRP_Name, IT_PLY);
    SetItemDoubleVar(0.2, VRP_t, ply);
    Layer("A", 0, 0.1);
    for (const Case& c : cases) {
        SetItemDoubleVar(c.mA, VRP_m_A, ply);
        SetItemDoubleVar(c.rho, VRP_rho, ply);
        RebuildLaminateLayers(1, c.mode);
        if (c.expected == DBL_MAX)
            EXPECT_EQ(GetItemDoubleVar(VRL_m_A, laminate), DBL_MAX) << c.label;
        else
            EXPECT_NEAR(GetItemDoubleVar(VRL_m_A, laminate), c.expected, 1e-15) << c.label;
    }
    // The last case left both inputs undefined, so the areal mass is set again. The laminate
    // density is then its areal mass over its thickness, 0.3 / 0.1 = 3, not the density of the
    // ply.
    SetItemDoubleVar(0.3, VRP_m_A, ply);
    RebuildLaminateLayers(1, 0);
    EXPECT_NEAR(GetItemDoubleVar(VRL_rho, laminate), 0.3 / 0.1, 1e-12);
}

TEST_F(LayupTest, PriceAddsEachLayersBasisInOneCurrency)
{
    Handle a = FindItemByName("A", VRP_Name, IT_PLY);
    Handle b = FindItemByName("B", VRP_Name, IT_PLY);
    Handle c = FindItemByName("C", VRP_Name, IT_PLY);
    // Each ply is priced on a different basis, by area, mass or volume. Ply B also needs a
    // density, since a price per mass has to be turned into one per area.
    SetItemDoubleVar(5.0, VRP_PricePerArea, a);
    SetItemDoubleVar(20.0, VRP_PricePerMass, b);
    SetItemDoubleVar(1500.0, VRP_rho, b);
    SetItemDoubleVar(7000.0, VRP_PricePerVolume, c);
    for (Handle ply : {a, b, c})
        SetItemIntVar(VRP_Currency, 1, ply);
    SetCurrentItem(laminate);
    Layer("A", 0, 0.5e-3);
    Layer("B", 0, 0.2e-3);
    Layer("C", 0, 0.4e-3);
    RebuildLaminateLayers(1, 0);
    // 5 per area unscaled, 20 * 1500 * 0.2e-3 per mass, 7000 * 0.4e-3 per volume.
    EXPECT_NEAR(GetItemDoubleVar(VRL_PricePerUnit, laminate), 5.0 + 6.0 + 2.8, 1e-12);
    EXPECT_EQ(GetItemIntVar(laminate, VRL_Currency), 1);

    // Prices in currencies 1 and 2 cannot be added, so the sum becomes undefined, while the
    // laminate goes on reporting currency 1.
    SetItemIntVar(VRP_Currency, 2, b);
    RebuildLaminateLayers(1, 0);
    EXPECT_EQ(GetItemDoubleVar(VRL_PricePerUnit, laminate), DBL_MAX);
    EXPECT_EQ(GetItemIntVar(laminate, VRL_Currency), 1);
}

// ---------------------------------------------------------------------------
// Classification
// ---------------------------------------------------------------------------

TEST_F(LayupTest, BalanceNeedsOppositeLayersOfTheSamePlyAndThickness)
{
    Handle a = FindItemByName("A", VRP_Name, IT_PLY);
    Handle b = FindItemByName("B", VRP_Name, IT_PLY);
    struct Case {
        const char* label;
        std::vector<double> angles;
        std::vector<Handle> plies;
        std::vector<double> thicknesses;
        int balanced;
    };
    // Entry i of the three lists describes layer i. Layers at 0 and 90 need no partner, so their
    // plies and thicknesses may differ freely. Other angles each need an unused opposite layer: in
    // 30, -30, 30 the first two pair up and the third is left over.
    const Case cases[] = {
        {"+45/-45", {45, -45}, {a, a}, {1, 1}, 1},
        {"+45/+45", {45, 45}, {a, a}, {1, 1}, 0},
        {"two plies", {45, -45}, {a, b}, {1, 1}, 0},
        {"two thicknesses", {45, -45}, {a, a}, {1, 2}, 0},
        {"0 and 90 only", {0, 90, 90, 0, 0}, {a, b, a, a, b}, {1, 2, 3, 4, 5}, 1},
        {"a later 90 pairs an earlier -90", {-90, 90}, {a, a}, {1, 1}, 1},
        {"partners used once", {30, -30, 30}, {a, a, a}, {1, 1, 1}, 0},
        {"no layers", {}, {}, {}, 1},
    };
    for (const Case& c : cases) {
        Array* angles = Doubles(c.angles);
        Array* plies = Handles(c.plies);
        Array* thicknesses = Doubles(c.thicknesses);
        EXPECT_EQ(IsBalancedLayup(angles, plies, thicknesses), c.balanced) << c.label;
        // The arrays are built anew for each case and belong to the test, which has to free them.
        DeleteArray(&angles);
        DeleteArray(&plies);
        DeleteArray(&thicknesses);
    }
}

TEST_F(LayupTest, ClassTextNamesSymmetryAndKind)
{
    struct Case {
        std::vector<Record> records;
        const char* text;
    };
    // The symmetry word comes first and the kind follows after a semicolon, or is left out.
    // 45/45/-45/-45 is antisymmetric because layers equally far from the middle, 45 and -45, are
    // opposite. In 45/-45/30/-30 every angle has its partner, but 45 faces -30, so it is balanced
    // and yet unsymmetric. 0/90 loses its antisymmetry when the two layers are of different plies.
    const Case cases[] = {
        {{L("A", 0), L("A", 90), SE}, "Symmetric;Cross-ply"},
        {{L("A", 45), L("A", -45), SE}, "Symmetric;Balanced"},
        {{L("A", 45), L("A", 0), SE}, "Symmetric"},
        {{L("A", 0), L("A", 90)}, "Antisymmetric;Cross-ply"},
        {{L("A", 0), L("A", 90), L("A", 0), L("A", 0)}, "Antisymmetric"},
        {{L("A", 90), L("A", 0), L("A", 90), L("A", 90)}, "Unsymmetric;Cross-ply"},
        {{L("A", 45), L("A", -45)}, "Antisymmetric;Balanced"},
        {{L("A", 45), L("A", 45), L("A", -45), L("A", -45)}, "Antisymmetric;Balanced"},
        {{L("A", 45), L("A", -45), L("A", 30), L("A", -30)}, "Unsymmetric;Balanced"},
        {{L("A", 30), L("A", 0)}, "Unsymmetric"},
        {{L("A", 0), L("B", 90)}, "Unsymmetric;Cross-ply"},
    };
    for (const Case& c : cases) {
        for (Handle record : ChildrenOf(laminate, IT_FLAYER))
            DeleteStoreItem(record);
        Write(c.records);
        RebuildLaminateLayers(1, 0);
        EXPECT_STREQ(Text(laminate, VRL_LayUpClassif), c.text);
    }
}

TEST_F(LayupTest, RebuildDropsResultsAndResetsTheClassification)
{
    Layer("A", 0);
    RebuildLaminateLayers(1, 0);
    CreateStoreItem(IT_LAMRES);
    CreateStoreItem(IT_LAMLRSP);
    SetItemDoubleVar(1.0, VRL_h_c, laminate);
    SetItemIntVar(VRL_iLaminateType, 4, laminate);

    RebuildLaminateLayers(0, 0);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), 1) << "force 0 keeps an existing stack";

    RebuildLaminateLayers(1, 0);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), 0);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMLRSP), 0);
    // The forced rebuild replaces the old layer; a count of 2 would mean that the new stack was
    // added to it.
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAYER), 1);
    EXPECT_EQ(GetItemDoubleVar(VRL_h_c, laminate), DBL_MAX);
    EXPECT_EQ(GetItemIntVar(laminate, VRL_iLaminateType), 0);
}

TEST_F(LayupTest, RebuildWithoutCurrentLaminateChangesNothing)
{
    Layer("A", 0);
    // The record is already stored, so a missing stack afterwards can come only from the lack of a
    // current laminate.
    ClearCurrentItem(IT_LAMINATE);
    RebuildLaminateLayers(1, 0);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAYER), 0);
    NewItemWithValues("A", MOD_REAL_LAYER, 0, 0.0, 0.0);
    // Creating a record needs the current laminate as well: the count stays at the one record made
    // before it was cleared.
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_FLAYER), 1);
}

// ---------------------------------------------------------------------------
// Records, copies and letter codes
// ---------------------------------------------------------------------------

TEST_F(LayupTest, NewRecordsCarryTheirValues)
{
    // After the ply name come the modifier, multiplier, thickness and angle. Marks pass a null
    // name.
    NewItemWithValues("B", MOD_REAL_LAYER, 0, 0.3e-3, -45.0);
    NewItemWithValues(nullptr, MOD_MULTIPLIER, 4, 0.0, 0.0);
    std::vector<Handle> records = ChildrenOf(laminate, IT_FLAYER);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(GetItemIntVar(records[0], VRY_FModifier), MOD_REAL_LAYER);
    EXPECT_EQ(GetItemDoubleVar(VRY_Ftheta, records[0]), -45.0);
    EXPECT_EQ(GetItemDoubleVar(VRY_Ft, records[0]), 0.3e-3);
    EXPECT_STREQ(Text(records[0], VRY_FPly), "B");
    // The name is resolved to the ply's handle when the record is made, before any rebuild.
    EXPECT_EQ(GetItemPtrVar(VRY_FhPly, records[0]), FindItemByName("B", VRP_Name, IT_PLY));
    EXPECT_EQ(GetItemIntVar(records[1], VRY_FModifier), MOD_MULTIPLIER);
    EXPECT_EQ(GetItemIntVar(records[1], VRY_FMultiplier), 4);
}

TEST_F(LayupTest, FinishingTheLayupBuildsCodesStackStiffnessAndText)
{
    Layer("A", 0);
    Layer("B", 45);
    Layer("B", -45);
    // Through this path the stop mark is not stored, so three records remain. It triggers the rest
    // of the work: the ply reference list, the codes, the stack and the stiffness results.
    Mark(MOD_STOP);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_FLAYER), 3);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAYER), 3);
    // Ply B is used twice but listed once. Its position in this list gives its letter, so both B
    // layers carry "b" in the code.
    EXPECT_EQ(GetItemTblCount(VRL_PlyRefList, laminate), 2);
    EXPECT_STREQ(Text(laminate, VRL_LaminateCode), "(0a/+45b/-45b)");
    EXPECT_STRNE(Text(laminate, VRL_SMClassif), "-");
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), 1);

    // Without the shear modulus of B the stiffness cannot be computed, and the next finish must
    // replace the earlier class text with "-".
    SetItemDoubleVar(DBL_MAX, VRP_G_12, FindItemByName("B", VRP_Name, IT_PLY));
    SetCurrentItem(laminate);
    Mark(MOD_STOP);
    EXPECT_STREQ(Text(laminate, VRL_SMClassif), "-");
}

TEST_F(LayupTest, LayerAndRecordCopyEachOther)
{
    Handle record = AllocItem(IT_FLAYER);
    SetItemDoubleVar(30.0, VRY_Ftheta, record);
    SetItemDoubleVar(0.2, VRY_Ft, record);
    SetItemStringVar(VRY_FPly, record, "A");
    SetItemStringVar(VRY_FCode, record, "a");
    SetItemHandleVar(VRY_FhPly, record, FindItemByName("A", VRP_Name, IT_PLY));
    SetItemIntVar(VRY_Fplayer, 1, record);
    SetItemIntVar(VRY_FGlobal_PlyId, 7, record);
    InsertLayerItem(0, record);

    Handle layer = AllocItem(IT_LAYER);
    CopyFormalLayerToLayer(record, layer);
    EXPECT_EQ(layer->parent, laminate);
    EXPECT_EQ(GetItemDoubleVar(VRY_Ltheta, layer), 30.0);
    EXPECT_EQ(GetItemDoubleVar(VRY_Lt, layer), 0.2);
    EXPECT_STREQ(Text(layer, VRY_LPly), "A");
    EXPECT_STREQ(Text(layer, VRY_LCode), "a");
    EXPECT_EQ(GetItemIntVar(layer, VRY_Lplayer), 1);
    EXPECT_EQ(GetItemIntVar(layer, VRY_LGlobal_PlyId), 7);

    Handle back = AllocItem(IT_FLAYER);
    CopyLayerToRecord(layer, back);
    EXPECT_EQ(GetItemIntVar(back, VRY_FModifier), MOD_REAL_LAYER);
    EXPECT_EQ(GetItemDoubleVar(VRY_Ftheta, back), 30.0);
    EXPECT_STREQ(Text(back, VRY_FPly), "A");
    EXPECT_EQ(GetItemPtrVar(VRY_FhPly, back), GetItemPtrVar(VRY_FhPly, record));
    // The global ply id goes from record to layer but not back: the layer holds 7, the new record
    // 0.
    EXPECT_EQ(GetItemIntVar(back, VRY_FGlobal_PlyId), 0);
    // The two copies were never inserted into the laminate's list, so their parent pointers are
    // cleared before they are freed here. The first record was inserted and stays with the
    // laminate.
    layer->parent = back->parent = nullptr;
    FreeItem(layer);
    FreeItem(back);
}

TEST_F(LayupTest, LetterSuffixesRunInBase26)
{
    std::vector<Handle> plies;
    for (int k = 0; k < 28; ++k) {
        std::string name = "P" + std::to_string(k);
        plies.push_back(MakePly(name.c_str()));
    }
    // InsertLayerItem takes no laminate, so the laminate has to be current again after the new
    // plies were made.
    SetCurrentItem(laminate);
    for (int k = 0; k < 28; ++k)
        SetItemHandleTblVar(VRL_PlyRefList, k, laminate, plies[k]);
    Handle record = AllocItem(IT_FLAYER);
    InsertLayerItem(0, record);
    // The position in the reference list is written with the digits a = 0 to z = 25. After "z"
    // comes 26 = 1 * 26 + 0, which is "ba" and not "aa", and 27 = 1 * 26 + 1 is "bb".
    const std::pair<int, const char*> cases[] = {{0, "a"}, {1, "b"}, {25, "z"}, {26, "ba"}, {27, "bb"}};
    for (const auto& [k, code] : cases) {
        SetItemHandleVar(VRY_FhPly, record, plies[k]);
        EXPECT_EQ(MakeLetterSuffix(28, record), code) << k;
    }
    SetItemHandleVar(VRY_FhPly, record, plies[27]);
    // With a count of 27 the positions 0 to 26 are searched. The ply at 27 is not found, and the
    // result is the same "a" as for position 0.
    EXPECT_EQ(MakeLetterSuffix(27, record), "a") << "searched below the count only";
}

// ---------------------------------------------------------------------------
// Plies and loadings that go away
// ---------------------------------------------------------------------------

TEST_F(LayupTest, AStalePlyHandleIsNeverTrusted)
{
    Layer("A", 0);
    Handle record = ChildrenOf(laminate, IT_FLAYER)[0];
    Handle b = FindItemByName("B", VRP_Name, IT_PLY);
    // A handle that now belongs to another ply (as when a new ply took the
    // address of a deleted one): the name decides.
    SetItemHandleVar(VRY_FhPly, record, b);
    RebuildLaminateLayers(1, 0);
    // The rebuild puts the right handle into the new layer and also corrects the record it read.
    EXPECT_EQ(GetItemPtrVar(VRY_LhPly, Stack(laminate)[0]), FindItemByName("A", VRP_Name, IT_PLY));
    EXPECT_EQ(GetItemPtrVar(VRY_FhPly, record), FindItemByName("A", VRP_Name, IT_PLY));
}

TEST_F(LayupTest, DeletingAPlyForgetsItsHandlesAndResults)
{
    Layer("A", 0);
    Layer("B", 90);
    // Finishing, rather than a plain rebuild, also makes the results and the ply references, so
    // that the deletion has handles to forget in each of these places.
    Mark(MOD_STOP);
    Handle a = FindItemByName("A", VRP_Name, IT_PLY);
    ASSERT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), 1);
    DeleteStoreItem(a);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), 0);
    // The deleted handle is compared as an address and not read, since the item behind it is gone.
    for (Handle record : ChildrenOf(laminate, IT_FLAYER))
        EXPECT_NE(GetItemPtrVar(VRY_FhPly, record), a);
    for (Handle layer : Stack(laminate))
        EXPECT_NE(GetItemPtrVar(VRY_LhPly, layer), a);
    for (Handle reference : ChildrenOf(laminate, IT_LAMPREF))
        EXPECT_NE(GetItemPtrVar(VRLR_hPly, reference), a);
    for (int k = 0; k < GetItemTblCount(VRL_PlyRefList, laminate); ++k)
        EXPECT_NE(GetItemHandleTblVar(VRL_PlyRefList, laminate, k), a);

    // A new ply of the same name is found by name.
    Handle again = MakePly("A");
    SetCurrentItem(laminate);
    RebuildLaminateLayers(1, 0);
    // The records kept the ply's name through the deletion, which is how the rebuild can link them
    // to the new ply.
    EXPECT_EQ(GetItemPtrVar(VRY_LhPly, Stack(laminate)[0]), again);
}

TEST_F(LayupTest, DeletingALoadingDropsItsResponses)
{
    Layer("A", 0);
    RebuildLaminateLayers(1, 0);
    Handle loading = CreateStoreItem(IT_LOADING);
    Handle other = CreateStoreItem(IT_LOADING);
    SetCurrentItem(laminate);
    Handle response = CreateStoreItem(IT_LAMLRSP);
    SetItemHandleVar(VRL_hLoading, response, loading);
    // Belongs to the other loading, so it must survive the deletion.
    Handle kept = CreateStoreItem(IT_LAMLRSP);
    SetItemHandleVar(VRL_hLoading, kept, other);
    SetCurrentItem(Stack(laminate)[0]);
    Handle layerResult = CreateStoreItem(IT_LAYRES);
    Handle layerResponse = CreateStoreItem(IT_LAYRESXX);
    SetItemHandleVar(VRY_hLoading, layerResponse, loading);
    // Makes the layer result current again, so that the next item becomes its child and not one of
    // the response just created.
    SetCurrentItem(layerResult);
    Handle layerFailure = CreateStoreItem(IT_LAYRESRF);
    SetItemHandleVar(VRY_fLoading, layerFailure, loading);

    // The loading is referred to from three kinds of items at different depths, each with its own
    // key; this one deletion has to reach them all.
    DeleteStoreItem(loading);
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMLRSP), std::vector<Handle>{kept});
    EXPECT_EQ(CountChildItemsOfType(layerResult, IT_LAYRESXX), 0);
    EXPECT_EQ(CountChildItemsOfType(layerResult, IT_LAYRESRF), 0);
}

// Results of two loadings interleaved under the case, two laminates, their
// layers and layer results, and one laminate response after the layers:
// deleting one loading takes exactly its results, the others stay in order.
TEST_F(LayupTest, DeletingALoadingDropsItsResultsEverywhereAndKeepsTheOthersInOrder)
{
    Layer("A", 0);
    Layer("B", 90);
    RebuildLaminateLayers(2, 0);
    // The new laminate becomes the current one, so the following layer and rebuild go to it and
    // not to the first.
    Handle second = MakeLaminate("M");
    Layer("A", 45);
    RebuildLaminateLayers(1, 0);
    Handle loading = CreateStoreItem(IT_LOADING);
    Handle other = CreateStoreItem(IT_LOADING);
    // The kind of result of each parent type and its loading key.
    struct Kind {
        int type;
        int key;
    };
    std::vector<std::pair<Handle, std::vector<Handle>>> kept; // parent, its children left
    // Fills a parent with results of both loadings, then notes which children should remain. A
    // layer result gets 2 rounds * 2 kinds * 3 results = 12, of which the 4 of the other loading
    // stay. The pattern loading, other, loading puts deleted items at both ends of the run and
    // side by side within it.
    auto add = [&](Handle parent, std::initializer_list<Kind> kinds, int rounds) {
        for (int round = 0; round < rounds; ++round)
            for (const Kind& kind : kinds)
                for (Handle keyed : {loading, other, loading}) {
                    // Set before every creation, since making an item can change the current one.
                    // The assertion below checks that the result landed under the intended parent.
                    SetCurrentItem(parent);
                    Handle result = CreateStoreItem(kind.type);
                    ASSERT_EQ(result->parent, parent);
                    SetItemHandleVar(kind.key, result, keyed);
                }
        std::vector<Handle> left;
        // Walks the whole child list, not one type, so that the order between types is covered
        // too. The loading itself is a child of the case and is left out; children that are not
        // results of a loading are expected to stay.
        for (Handle child = FirstChild(parent); child != nullptr; child = child->next)
            if (child == loading)
                continue;
            else if (child->type != IT_MSWRES && child->type != IT_LAMLRSP && child->type != IT_LAYRESXX &&
                     child->type != IT_LAYRESRF)
                left.push_back(child);
            else if (GetItemPtrVar(child->type == IT_MSWRES    ? VRMS_hLoading
                                   : child->type == IT_LAMLRSP ? VRL_hLoading
                                   : child->type == IT_LAYRESXX ? VRY_hLoading
                                                                : VRY_fLoading,
                                   child) == other)
                left.push_back(child);
        kept.emplace_back(parent, left);
    };
    add(CurrentCase, {{IT_MSWRES, VRMS_hLoading}}, 1);
    for (Handle lam : {laminate, second}) {
        for (Handle layer : Stack(lam))
            for (int n = 0; n < 2; ++n) {
                SetCurrentItem(layer);
                Handle result = CreateStoreItem(IT_LAYRES);
                add(result, {{IT_LAYRESXX, VRY_hLoading}, {IT_LAYRESRF, VRY_fLoading}}, 2);
            }
        // Added after the layers exist, so these responses follow them in the laminate's list.
        add(lam, {{IT_LAMLRSP, VRL_hLoading}}, 1);
        // The layer results stay in place although some of their children go.
        for (Handle layer : Stack(lam))
            kept.emplace_back(layer, ChildrenOf(layer, IT_LAYRES));
    }

    DeleteStoreItem(loading);
    for (const auto& [parent, left] : kept) {
        SCOPED_TRACE(ItemTypes[parent->type].name);
        std::vector<Handle> children;
        for (Handle child = FirstChild(parent); child != nullptr; child = child->next)
            children.push_back(child);
        // Compares handles in list order, so a lost, surplus or moved child fails alike.
        EXPECT_EQ(children, left);
    }
}

TEST_F(LayupTest, ReplacingALoadingDropsTheOldOnesResponses)
{
    Handle loading = CreateStoreItem(IT_LOADING);
    SetCurrentItem(laminate);
    Handle response = CreateStoreItem(IT_LAMLRSP);
    SetItemHandleVar(VRL_hLoading, response, loading);
    Handle replacement = CopyItem(loading);
    // The new item comes first and the old one second. The response refers to the old loading and
    // is dropped, not handed over to the replacement.
    ReplaceItem(replacement, loading);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMLRSP), 0);
}

} // namespace
