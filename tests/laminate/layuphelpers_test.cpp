// Tests of the laminate list filters and the lay-up editor helpers: filters by
// laminate type, the ascending comparison, the layer list lines, the clean-up
// of degenerate groups, the flattening of formal layers and the count of
// distinct layer angles.
#include "laminate/laminate_fixture.h"

#include <algorithm>
#include <sstream>

namespace {

// One formal-layer record: a layer of a ply at an angle with its letter code,
// or a mark.
struct Record {
    // Decides which of the other fields count: a real layer uses ply, theta and code,
    // MOD_MULTIPLIER uses multiplier, and the remaining marks use none of them.
    int modifier;
    const char* ply = nullptr;
    double theta = 0.0;
    // Null makes Write leave the new record's code untouched.
    const char* code = nullptr;
    int multiplier = 0;
};

Record L(const char* ply, double theta, const char* code = nullptr)
{
    return {MOD_REAL_LAYER, ply, theta, code, 0};
}

// The fields left out take their default member initializers, so a mark carries a null ply, angle
// 0 and multiplier 0 into NewItemWithValues.
constexpr Record BS = {MOD_BLOCK};
constexpr Record BE = {MOD_STOP};
constexpr Record AB = {MOD_ANTISYMM_BAL};
constexpr Record SE = {MOD_SYMM_EVEN};
constexpr Record SO = {MOD_SYMM_ODD};

Record MU(int multiplier)
{
    return {MOD_MULTIPLIER, nullptr, 0.0, nullptr, multiplier};
}

class LayupHelpersTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        for (const char* name : {"A", "B", "C"})
            MakePly(name);
        // Ply N differs from CarbonEpoxy in its thickness only: DBL_MAX marks it as having no
        // nominal thickness, which is what makes the layer list print a thickness for it.
        PlyConstants noNominal = CarbonEpoxy;
        noNominal.t = DBL_MAX;
        MakePly("N", noNominal);
        // NewItemWithValues, LayupPruneModifierLayers and LayupCopyLayerRange take no laminate
        // handle, so the tests rely on this one being the current laminate.
        laminate = MakeLaminate();
    }

    // Replaces the current laminate's formal layers by the records. Layers get
    // the thickness t (0: the ply's nominal one) and the record's code.
    void Write(const std::vector<Record>& records, double t = 0.0)
    {
        // ChildrenOf is evaluated once, before the first deletion.
        for (Handle record : ChildrenOf(laminate, IT_FLAYER))
            DeleteStoreItem(record);
        for (const Record& record : records) {
            // A stored stop is allocated and inserted by hand instead of going through
            // NewItemWithValues. The child count taken before the insertion is the index just past
            // the last record, so the stop lands at the end like the other records.
            if (record.modifier == MOD_STOP) {
                Handle stop = AllocItem(IT_FLAYER);
                SetItemIntVar(VRY_FModifier, MOD_STOP, stop);
                InsertLayerItem(CountChildItemsOfType(laminate, IT_FLAYER), stop);
                continue;
            }
            NewItemWithValues(record.ply, record.modifier, record.multiplier, t, record.theta);
            // The record just made is the last formal layer, so back() finds it; this holds only
            // while NewItemWithValues appends.
            if (record.code != nullptr)
                SetItemStringVar(VRY_FCode, ChildrenOf(laminate, IT_FLAYER).back(), record.code);
        }
    }

    // The formal layers as words: "A10" for a layer, "BS", "SE", "MU3" ... for
    // marks.
    std::string RecordsText()
    {
        // Indexed directly by the modifier value, so the order must match the MOD_ codes. "LY"
        // only keeps the place of real layers, which take the other branch and never reach the
        // table.
        static const char* const marks[] = {"BS", "BE", "LY", "AB", "SE", "SO", "MU"};
        std::ostringstream text;
        for (Handle record : ChildrenOf(laminate, IT_FLAYER)) {
            // tellp() is 0 while nothing has been written, so the first word gets no leading
            // space.
            text << (text.tellp() > 0 ? " " : "");
            int modifier = GetItemIntVar(record, VRY_FModifier);
            if (modifier == MOD_REAL_LAYER)
                text << Text(record, VRY_FPly) << GetItemDoubleVar(VRY_Ftheta, record);
            else
                text << marks[modifier];
            if (modifier == MOD_MULTIPLIER)
                text << GetItemIntVar(record, VRY_FMultiplier);
        }
        return text.str();
    }

    // The stack, freshly expanded, as "ply angle" words.
    std::string StackText()
    {
        // Write and the helpers under test change formal layers; without this rebuild the text
        // could show a stack expanded from earlier records.
        RebuildLaminateLayers(1, 0);
        std::ostringstream text;
        for (Handle layer : Stack(laminate))
            text << (text.tellp() > 0 ? " " : "") << Text(layer, VRY_LPly) << GetItemDoubleVar(VRY_Ltheta, layer);
        return text.str();
    }

    Handle laminate = nullptr;
};

// ---------------------------------------------------------------------------
// Filters and comparison
// ---------------------------------------------------------------------------

TEST_F(LayupHelpersTest, FiltersPassTheLaminateTypesTheyName)
{
    using Filter = int (*)(Handle);
    // The index f picks both the filter here and the column of the expected table, so the two
    // orders must change together. Type 3, for example, passes the first filter but fails
    // LamFilterTypeNot0Or3 and LamFilterTypeNot3.
    const Filter filters[] = {LamFilterTypeNonZero, LamFilterTypeNot0Or3, LamFilterTypeNot2, LamFilterTypeNot1,
                              LamFilterTypeNot3};
    // Rows: VRL_Type 0 (normal), 1 (theta), 2 (P), 3 (MS), 4 (all); columns in
    // the order of the filters above.
    const int expected[5][5] = {
        {0, 0, 1, 1, 1},
        {1, 1, 1, 0, 1},
        {1, 1, 0, 1, 1},
        {1, 0, 1, 1, 0},
        {1, 1, 1, 1, 1},
    };
    for (int type = 0; type < 5; ++type) {
        SetItemIntVar(VRL_Type, type, laminate);
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(filters[f](laminate), expected[type][f]) << "type " << type << ", filter " << f;
    }
    // A null handle is rejected even by the filters that otherwise turn away a single type.
    for (Filter filter : filters)
        EXPECT_EQ(filter(nullptr), 0);
}

TEST_F(LayupHelpersTest, CompareDoubleAscendingSortsAscending)
{
    EXPECT_EQ(CompareDoubleAscending(2.0, 2.0), 0);
    // The result is pinned to exactly 1 or -1, not just to its sign.
    EXPECT_EQ(CompareDoubleAscending(2.5, 2.0), 1);
    EXPECT_EQ(CompareDoubleAscending(-3.0, 2.0), -1);
    std::vector<double> values = {3.0, 1.0, 2.0, -0.5};
    // std::sort needs a strict ordering, so the lambda tests for below zero: equal values compare
    // false both ways.
    std::sort(values.begin(), values.end(),
              [](double a, double b) { return CompareDoubleAscending(a, b) < 0; });
    EXPECT_EQ(values, (std::vector<double>{-0.5, 1.0, 2.0, 3.0}));
}

// ---------------------------------------------------------------------------
// Layer list lines
// ---------------------------------------------------------------------------

TEST_F(LayupHelpersTest, LayerListLinesIndentGroupsAndNameMarks)
{
    struct Case {
        const char* label;
        std::vector<Record> records;
        std::vector<std::string> lines;
    };
    // Each open group indents by four spaces, and a closing mark is printed at the depth of its
    // group's start. The nested case has three closing marks for two starts: -30c stands at depth
    // 2, AB at 1, MU(3) at 0, and SO stays at 0 rather than going negative. A line holding one
    // space ends the list, even with no layers.
    const Case cases[] = {
        {"symmetric group",
         {BS, L("A", 0, "a"), L("B", 45, "b"), SE},
         {"(", "    0a", "    45b", ") S", " "}},
        {"theta markers", {L("A", 1000, "a"), L("A", -1000, "a")}, {"theta a", "-theta a", " "}},
        {"nested groups and a multiplier",
         {BS, BS, L("C", -30, "c"), AB, MU(3), SO},
         {"(", "    (", "        -30c", "    ) AB", ") 3", ") SO", " "}},
        {"a stored stop shows its indentation only", {BS, BE, SE}, {"(", "    ", ") S", " "}},
        {"no layers", {}, {" "}},
    };
    for (const Case& c : cases) {
        Write(c.records);
        EXPECT_EQ(LayupListLines(), c.lines) << c.label;
    }
}

TEST_F(LayupHelpersTest, LayerListShowsTheThicknessOnlyWithoutNominalThickness)
{
    // Both layers get 0.5e-3, yet only N's line shows it, converted to 0.5 mm; A has a nominal
    // thickness, so its line stays bare.
    Write({L("N", 90, "d"), L("A", 0, "a")}, 0.5e-3);
    EXPECT_EQ(LayupListLines(), (std::vector<std::string>{"90d 0.5 mm", "0a", " "}));
}

// ---------------------------------------------------------------------------
// Clean-up of degenerate groups
// ---------------------------------------------------------------------------

TEST_F(LayupHelpersTest, PruneRemovesOnlyGroupsThatAddNothing)
{
    struct Case {
        const char* label;
        std::vector<Record> records;
        const char* after;
    };
    // Marks go only when the expansion is the same without them. A10 mirrored without its middle
    // is still A10, whereas A10 B20 becomes A10 B20 A10 and keeps its marks. In the nested case
    // the inner BS MU(2) goes first, which leaves the outer BS AB empty, so it goes too. A start
    // that is never closed stays.
    const Case cases[] = {
        {"empty group", {BS, SE, L("A", 10)}, "A10"},
        {"one layer mirrored without its middle", {BS, L("A", 10), SO}, "A10"},
        {"two layers mirrored odd stay", {BS, L("A", 10), L("B", 20), SO}, "BS A10 B20 SO"},
        {"nested empty groups go level by level", {L("A", 10), BS, BS, MU(2), AB, L("B", 20)}, "A10 B20"},
        {"inner degenerate group", {BS, L("A", 10), BS, L("B", 20), SO, SE}, "BS A10 B20 SE"},
        {"a stored stop closes no group", {BS, BE, L("A", 10), SE}, "BS BE A10 SE"},
        {"group start at the end", {L("A", 10), BS}, "A10 BS"},
    };
    for (const Case& c : cases) {
        Write(c.records);
        std::string stackBefore = StackText();
        LayupPruneModifierLayers();
        EXPECT_EQ(RecordsText(), c.after) << c.label;
        // StackText expands again from the pruned records, so this checks that pruning leaves the
        // physical lay-up alone.
        EXPECT_EQ(StackText(), stackBefore) << c.label;
    }
}

// ---------------------------------------------------------------------------
// Flattening a range of formal layers
// ---------------------------------------------------------------------------

TEST_F(LayupHelpersTest, CopyLayerRangeWritesTheRangeAsPlainLayers)
{
    struct Case {
        const char* label;
        std::vector<Record> records;
        // First index of the range among the formal layers, marks included.
        int start;
        // One past the last index: 0 to 4 covers BS A10 B20 SE.
        int end;
        const char* after;
    };
    // The antisymmetric case expands from the inside: B20 AB gives B20 B-20, and MU(2) then
    // repeats A10 B20 B-20 twice. In the mirrored case only the inner group is flattened, to A10
    // A10, while the outer BS and SO stay, so the whole still expands to C5 A10 A10 A10 C5.
    const Case cases[] = {
        {"symmetric group", {BS, L("A", 10), L("B", 20), SE}, 0, 4, "A10 B20 B20 A10"},
        {"group between layers",
         {L("C", 5), BS, L("A", 10), L("B", 20), SE, L("C", 6)},
         1,
         5,
         "C5 A10 B20 B20 A10 C6"},
        {"repeated antisymmetric group",
         {BS, L("A", 10), BS, L("B", 20), AB, MU(2)},
         0,
         6,
         "A10 B20 B-20 A10 B20 B-20"},
        {"inner group of a mirrored one",
         {BS, L("C", 5), BS, L("A", 10), MU(2), SO},
         2,
         5,
         "BS C5 A10 A10 SO"},
        {"plain layers at the end", {L("A", 10), L("B", 20), L("C", 30)}, 1, 3, "A10 B20 C30"},
    };
    for (const Case& c : cases) {
        Write(c.records);
        // Besides recording the text, this brings the stack up to date before the copy, which
        // refuses a stack that lacks the range's layers.
        std::string stackBefore = StackText();
        Handle first = LayupCopyLayerRange(c.start, c.end);
        EXPECT_EQ(RecordsText(), c.after) << c.label;
        // Must stop the test on null, because first->parent is read below.
        ASSERT_NE(first, nullptr) << c.label;
        EXPECT_EQ(first, ChildrenOf(laminate, IT_FLAYER)[c.start]) << c.label;
        EXPECT_EQ(first->parent, laminate) << c.label;
        EXPECT_EQ(StackText(), stackBefore) << c.label;
    }
}

TEST_F(LayupHelpersTest, CopyLayerRangeKeepsPliesAndThicknesses)
{
    Write({BS, L("A", 10), L("N", 20), SE}, 0.4e-3);
    Handle plyN = FindItemByName("N", GetItemIdentVar(IT_PLY, IDENT_NAME), IT_PLY);
    ASSERT_NE(LayupCopyLayerRange(0, 4), nullptr);
    std::vector<Handle> records = ChildrenOf(laminate, IT_FLAYER);
    ASSERT_EQ(records.size(), 4u);
    // The flattened order is A N N A, so index 2 is the mirrored copy of N; it must point to the
    // same ply item as the original.
    EXPECT_EQ(GetItemPtrVar(VRY_FhPly, records[2]), plyN);
    for (Handle record : records)
        EXPECT_EQ(GetItemDoubleVar(VRY_Ft, record), 0.4e-3);
}

TEST_F(LayupHelpersTest, CopyLayerRangeOfAnEmptyGroupJustRemovesIt)
{
    Write({L("A", 10), BS, SE, L("B", 20)});
    RebuildLaminateLayers(1, 0);
    // Null here goes with a successful change, since no layer was written to return. A caller
    // can't take null alone as a refusal; the records tell the two apart.
    EXPECT_EQ(LayupCopyLayerRange(1, 3), nullptr);
    EXPECT_EQ(RecordsText(), "A10 B20");
}

TEST_F(LayupHelpersTest, CopyLayerRangeRefusesRangesThatSplitAGroup)
{
    struct Case {
        const char* label;
        int start;
        int end;
    };
    // Indexes refer to BS 0, A10 1, B20 2, SE 3, C30 4. Range 2 to 4 holds SE without its BS, 0 to
    // 3 holds BS without its SE, and 3 to 6 runs past the five records.
    const Case cases[] = {
        {"closing mark of an outer group", 2, 4},
        {"group closed after the range", 0, 3},
        {"empty range", 2, 2},
        {"past the end", 3, 6},
        {"negative start", -1, 2},
    };
    for (const Case& c : cases) {
        Write({BS, L("A", 10), L("B", 20), SE, L("C", 30)});
        RebuildLaminateLayers(1, 0);
        EXPECT_EQ(LayupCopyLayerRange(c.start, c.end), nullptr) << c.label;
        EXPECT_EQ(RecordsText(), "BS A10 B20 SE C30") << c.label;
    }
}

TEST_F(LayupHelpersTest, CopyLayerRangeRefusesAStackThatMissesTheRangesLayers)
{
    Write({L("A", 10), L("B", 20)});
    // The stack is expanded now, as just A10 B20, and deliberately not again after the marks are
    // added. The range would then need A10 B20 B20 A10, which the stack doesn't hold.
    RebuildLaminateLayers(1, 0);
    NewItemWithValues(nullptr, MOD_BLOCK, 0, 0.0, 0.0);
    Handle start = ChildrenOf(laminate, IT_FLAYER).back();
    // The new mark was appended at the end, so it is unlinked and inserted again at index 0 to
    // open the group before A10.
    UnlinkChildItem(start);
    InsertLayerItem(0, start);
    NewItemWithValues(nullptr, MOD_SYMM_EVEN, 0, 0.0, 0.0);
    ASSERT_EQ(RecordsText(), "BS A10 B20 SE");
    EXPECT_EQ(LayupCopyLayerRange(0, 4), nullptr);
    EXPECT_EQ(RecordsText(), "BS A10 B20 SE");
}

// ---------------------------------------------------------------------------
// Distinct layer angles
// ---------------------------------------------------------------------------

TEST_F(LayupHelpersTest, CountsDistinctAnglesOfTheExpandedStack)
{
    struct Case {
        const char* label;
        std::vector<Record> records;
        int count;
    };
    // Signs count: 45 and -45 are two angles. In the antisymmetric case 30 and 90 gain -30, while
    // the negative of 90 adds no further angle, hence 3 and not 4.
    const Case cases[] = {
        {"0 45 -45 0", {L("A", 0), L("A", 45), L("A", -45), L("A", 0)}, 3},
        {"antisymmetric copies add their negatives", {L("A", 30), L("A", 90), AB}, 3},
        {"one angle in several plies", {L("A", 15), L("B", 15)}, 1},
        {"no layers", {}, 0},
    };
    for (const Case& c : cases) {
        Write(c.records);
        // The test does no rebuild of its own, so the mirrored angles are counted only if the
        // called helpers expand the stack.
        EXPECT_EQ(CountLaminateOrientations(), c.count) << c.label;
    }
}

} // namespace
