// Tests of the formal lay-up functions of the editors: the lay-up text, ply
// codes and ply list, angle lists and the walks over groups.
#include "laminate/laminate_fixture.h"

namespace {

// Follows a lay-up from its formal records, which are real layers and group markers in one
// sequence, to the text, ply codes and angle lists shown by the editors. Layer and Mark add
// records to the laminate made in SetUp. Finished then closes the lay-up and returns its text,
// while Formatted only writes the text from what is already there. The later tests cover the
// search for matching markers, the change of a group end and the detaching of a record.
class LayupTextTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        for (const char* name : {"A", "B", "C"})
            MakePly(name);
        laminate = MakeLaminate();
    }

    // Lays up the records and finishes the lay-up (codes, stack, text).
    std::string Finished()
    {
        // A lay-up can be finished more than once: layers added afterwards appear in the next
        // text.
        Mark(MOD_STOP);
        return Text(laminate, VRL_LaminateCode);
    }

    std::string Formatted()
    {
        // Does not bring the ply references up to date, so the tests call LamRebuildPlyRefs first.
        FormatLayupText();
        return Text(laminate, VRL_LaminateCode);
    }

    Handle laminate = nullptr;
};

TEST_F(LayupTextTest, TextsOfTheExamples)
{
    Layer("A", 0);
    Layer("B", 45);
    Layer("B", -45);
    // Codes are given in the order in which the plies first appear, so both layers of B are b.
    EXPECT_EQ(Finished(), "(0a/+45b/-45b)");
}

TEST_F(LayupTextTest, OneGroupGetsNoOuterPair)
{
    Mark(MOD_BLOCK);
    Layer("A", 0);
    Layer("B", 90);
    Mark(MOD_SYMM_EVEN);
    // The group spans the whole lay-up, so its own parentheses do. Once a layer follows it, the
    // outer pair is needed.
    EXPECT_EQ(Finished(), "(0a/90b)S");
    Layer("C", 30);
    EXPECT_EQ(Finished(), "((0a/90b)S/+30c)");
}

TEST_F(LayupTextTest, NestedGroupWithMultiplier)
{
    Layer("A", 45);
    Mark(MOD_BLOCK);
    Layer("B", 0);
    Layer("C", 90);
    Mark(MOD_MULTIPLIER, 3);
    EXPECT_EQ(Finished(), "(+45a/(0b/90c)3)");
}

TEST_F(LayupTextTest, GroupEndsOfEveryKind)
{
    const std::pair<int, const char*> cases[] = {
        {MOD_ANTISYMM_BAL, "((+30a)AB/0b)"}, {MOD_SYMM_EVEN, "((+30a)S/0b)"}, {MOD_SYMM_ODD, "((+30a)SO/0b)"}};
    for (const auto& [modifier, text] : cases) {
        // Removes layers and markers alike; otherwise each round would add to the text of the one
        // before.
        for (Handle record : ChildrenOf(laminate, IT_FLAYER))
            DeleteStoreItem(record);
        Mark(MOD_BLOCK);
        Layer("A", 30);
        Mark(modifier);
        Layer("B", 0);
        EXPECT_EQ(Finished(), text);
    }
}

TEST_F(LayupTextTest, SignsOfAngles)
{
    for (double angle : {0.0, 90.0, 30.0, -30.0, -90.0, 22.5})
        Layer("A", angle);
    // 0 and 90 are written without a sign, all other angles with one, -90 included.
    EXPECT_EQ(Finished(), "(0a/90a/+30a/-30a/-90a/+22.5a)");
}

TEST_F(LayupTextTest, ThetaLayers)
{
    // An angle still left open, written as a word and set off from the ply code by a space. It may
    // be negative.
    Layer("A", LAYUP_THETA);
    Layer("A", -LAYUP_THETA);
    EXPECT_EQ(Finished(), "(theta a/-theta a)");
}

TEST_F(LayupTextTest, ThicknessIsShownWhenThePlyHasNone)
{
    // With no thickness in the ply, the text has to give that of the layer: 0.25e-3 m appears as
    // 0.25, with the unit once at the end.
    SetItemDoubleVar(DBL_MAX, VRP_t, FindItemByName("A", VRP_Name, IT_PLY));
    SetCurrentItem(laminate);
    Layer("A", 0, 0.25e-3);
    EXPECT_EQ(Finished(), "(0a[t=0.25]) [mm]");
}

TEST_F(LayupTextTest, PlainGroupEndStopsTheText)
{
    Layer("A", 0);
    Layer("B", 90);
    // Built by hand, because Mark(MOD_STOP) would finish the lay-up instead of leaving a stop
    // record in the middle of it.
    Handle stop = AllocItem(IT_FLAYER);
    SetItemIntVar(VRY_FModifier, MOD_STOP, stop);
    InsertLayerItem(2, stop);
    Layer("C", 45);
    LamRebuildPlyRefs();
    EXPECT_EQ(Formatted(), "(0a/90b)");
}

TEST_F(LayupTextTest, LongTextsAndEmptyLayups)
{
    EXPECT_EQ(Formatted(), "");
    // Each "/+45.5a" adds 7 characters; 14 layers give 2 + 13 * 7 + 6 = 99.
    for (int i = 0; i < 14; ++i)
        Layer("A", 45.5);
    LamRebuildPlyRefs();
    EXPECT_EQ(Formatted().size(), 99u);
    Layer("A", 45.5);
    // A 15th layer would make 99 + 7 = 106 characters. A text that is too long is replaced by a
    // dash, not cut off.
    EXPECT_EQ(Formatted(), "-");
}

TEST_F(LayupTextTest, PLayerCodesAreUpperCase)
{
    Layer("A", 0);
    Layer("B", 90);
    // The flag changes the case of the code alone; the layer keeps the letter of its ply.
    SetItemIntVar(VRY_Fplayer, 1, ChildrenOf(laminate, IT_FLAYER)[1]);
    EXPECT_EQ(Finished(), "(0a/90B)");
    EXPECT_STREQ(Text(ChildrenOf(laminate, IT_FLAYER)[1], VRY_FCode), "B");
}

// ---------------------------------------------------------------------------
// Ply codes and the ply list
// ---------------------------------------------------------------------------

TEST(PlyCode, LettersThenPairs)
{
    // Codes are numbers to base 26 with a as 0: 27 = 1 * 26 + 1 gives "bb" and 675 = 25 * 26 + 25
    // gives "zz". From 676 on two letters do not suffice, so the code is empty, as it is for a
    // negative number.
    const std::pair<int, const char*> cases[] = {
        {0, "a"}, {25, "z"}, {26, "ba"}, {27, "bb"}, {52, "ca"}, {675, "zz"}, {676, ""}, {-1, ""}};
    for (const auto& [m, code] : cases)
        EXPECT_EQ(PlyCode(m), code) << m;
}

TEST_F(LayupTextTest, PlyNameListAndCodes)
{
    Layer("B", 0);
    Layer("A", 45);
    Layer("B", -45);
    Layer("C", 90);
    SetItemIntVar(VRY_Fplayer, 1, ChildrenOf(laminate, IT_FLAYER)[3]);
    RebuildPlyNameList();
    // One row per ply in order of first use, so the second layer of B adds none. C is upper case
    // because of the flag set on its layer.
    EXPECT_EQ(PlyNameListRows(), (std::vector<std::string>{"a B", "b A", "c C"}));
    LamRebuildPlyRefs();
    RebuildLaminateLayers(1, 0);
    // Clears the codes so that those read below can only come from AssignPlyCodes. The call hands
    // back the old string, which is freed here.
    for (Handle record : ChildrenOf(laminate, IT_FLAYER))
        free(SetItemStringVar(VRY_FCode, record, nullptr));

    AssignPlyCodes(0);
    std::vector<std::string> codes;
    for (Handle record : ChildrenOf(laminate, IT_FLAYER))
        codes.emplace_back(Text(record, VRY_FCode));
    EXPECT_EQ(codes, (std::vector<std::string>{"a", "b", "a", "C"}));
    std::vector<std::string> layerCodes;
    for (Handle layer : Stack(laminate))
        layerCodes.emplace_back(Text(layer, VRY_LCode));
    EXPECT_EQ(layerCodes, codes);
    EXPECT_STREQ(Text(ChildrenOf(laminate, IT_LAMPREF)[2], VRLR_Code), "C");

    // By the ply references, with the stack left alone.
    SetItemStrTblVar(VRL_PlyNameList, laminate, 0, "C");
    // The list now reads C, A, B, while the layers keep their plies.
    SetItemStrTblVar(VRL_PlyNameList, laminate, 2, "B");
    AssignPlyCodes(0x20 | 4);
    // With these flags the swapped list has no effect and the first layer, of ply B, stays a. The
    // call with 0 goes by the list, where B is now third, and gives c.
    EXPECT_STREQ(Text(ChildrenOf(laminate, IT_FLAYER)[0], VRY_FCode), "a");
    AssignPlyCodes(0);
    EXPECT_STREQ(Text(ChildrenOf(laminate, IT_FLAYER)[0], VRY_FCode), "c");
    EXPECT_STREQ(Text(Stack(laminate)[0], VRY_LCode), "c");
}

// ---------------------------------------------------------------------------
// Angle lists
// ---------------------------------------------------------------------------

TEST_F(LayupTextTest, AnglesAreCollectedSortedAndUnique)
{
    Layer("A", -45);
    Layer("A", 30);
    Layer("A", LAYUP_THETA);
    Layer("A", -LAYUP_THETA);
    RebuildLaminateLayers(1, 0);
    Array* angles = Doubles({});
    CollectLaminateAngles(angles, 1, 1);
    std::vector<double> values;
    for (int i = 0; i < angles->count; ++i)
        values.push_back(GetDoubleArrayElem(angles, i));
    // The two ones ask for absolute values and for 0 and 90 to be included, which no layer has:
    // -45 becomes 45. The open angles, 1000 and -1000, keep their signs even so.
    EXPECT_EQ(values, (std::vector<double>{-1000, 0, 30, 45, 90, 1000}));
    // Emptied so that the second list holds nothing of the first.
    ClearArray(angles);
    CollectLaminateAngles(angles, 0, 0);
    values.clear();
    for (int i = 0; i < angles->count; ++i)
        values.push_back(GetDoubleArrayElem(angles, i));
    EXPECT_EQ(values, (std::vector<double>{-1000, -45, 30, 1000}));
    DeleteArray(&angles);
}

TEST(AddUniqueSortedValue, AbsoluteValuesAreAddedOnce)
{
    Array* angles = CreateArray(0, SK_DBL_TBL);
    EXPECT_EQ(AddUniqueSortedValue(angles, 1, -45), 1);
    // 45 is already there as the absolute value of -45, so nothing is added and the result is 0.
    EXPECT_EQ(AddUniqueSortedValue(angles, 1, 45), 0);
    // With signs kept, -45 is a value of its own and is sorted in before the 45.
    EXPECT_EQ(AddUniqueSortedValue(angles, 0, -45), 1);
    EXPECT_EQ(AddUniqueSortedValue(angles, 0, 10), 1);
    EXPECT_EQ(angles->count, 3);
    EXPECT_EQ(GetDoubleArrayElem(angles, 0), -45);
    EXPECT_EQ(GetDoubleArrayElem(angles, 1), 10);
    EXPECT_EQ(GetDoubleArrayElem(angles, 2), 45);
    DeleteArray(&angles);
}

TEST(AngleListRows, NegativesAndThetaRows)
{
    Array* angles = CreateArray(0, SK_DBL_TBL);
    for (double angle : {0.0, 45.0, 90.0, 1000.0, -1000.0})
        SetDoubleArrayElem(angles->count, angles, angle);
    // With 1 each angle is followed by its negative, except 0, 90 and the open angles, whose rows
    // depend on what the list holds.
    EXPECT_EQ(AngleListRows(angles, 1), (std::vector<std::string>{"0", "45", "-45", "90", "theta", "-theta"}));
    EXPECT_EQ(AngleListRows(angles, 0), (std::vector<std::string>{"0", "45", "90", "theta", "-theta"}));
    DeleteArray(&angles);
}

// ---------------------------------------------------------------------------
// Groups
// ---------------------------------------------------------------------------

TEST_F(LayupTextTest, MatchingGroupMarkersSkipNestedGroups)
{
    Mark(MOD_BLOCK);                // 0
    Mark(MOD_BLOCK);                // 1
    Layer("A", 0);                  // 2
    Mark(MOD_SYMM_EVEN);            // 3
    Layer("B", 0);                  // 4
    Mark(MOD_MULTIPLIER, 2);        // 5
    // The marker at 1 opens a nested group that ends at 3, so the end belonging to 0 is 5.
    EXPECT_EQ(FindMatchingGroupMarker(0, 1, 0), 5);
    EXPECT_EQ(FindMatchingGroupMarker(1, 1, 0), 3);
    EXPECT_EQ(FindMatchingGroupMarker(5, -1, 0), 0);
    EXPECT_EQ(FindMatchingGroupMarker(3, -1, 0), 1);
    // The search may also start at a layer; it then finds the marker of the group around it.
    EXPECT_EQ(FindMatchingGroupMarker(4, 1, 0), 5);
    EXPECT_EQ(FindMatchingGroupMarker(2, -1, 0), 1);
    DeleteStoreItem(ChildrenOf(laminate, IT_FLAYER)[5]);
    // With its end deleted, the outer group has no match, and the nested end at 3 must not be
    // taken for it.
    EXPECT_EQ(FindMatchingGroupMarker(0, 1, 0), -1);
}

TEST_F(LayupTextTest, GroupEndKindChangesOnlyGroupEnds)
{
    Mark(MOD_BLOCK);
    Layer("A", 0);
    Mark(MOD_SYMM_EVEN);
    EXPECT_EQ(SetGroupEndKind(4, 2, MOD_MULTIPLIER), 1);
    Handle end = ChildrenOf(laminate, IT_FLAYER)[2];
    EXPECT_EQ(GetItemIntVar(end, VRY_FModifier), MOD_MULTIPLIER);
    EXPECT_EQ(GetItemIntVar(end, VRY_FMultiplier), 4);
    // A multiplier of -1 leaves the stored one alone, so the 4 remains.
    EXPECT_EQ(SetGroupEndKind(-1, 2, MOD_SYMM_ODD), 1);
    EXPECT_EQ(GetItemIntVar(end, VRY_FMultiplier), 4);
    // Record 1 is a real layer: the call returns 0 and leaves it as it is.
    EXPECT_EQ(SetGroupEndKind(2, 1, MOD_MULTIPLIER), 0);
    EXPECT_EQ(GetItemIntVar(ChildrenOf(laminate, IT_FLAYER)[1], VRY_FModifier), MOD_REAL_LAYER);
    // There are only three records, so index 9 is refused.
    EXPECT_EQ(SetGroupEndKind(2, 9, MOD_MULTIPLIER), 0);
}

TEST_F(LayupTextTest, DetachedFormalLayerBelongsToTheCaller)
{
    Layer("A", 0);
    Layer("B", 90);
    Layer("C", 45);
    Handle middle = ChildrenOf(laminate, IT_FLAYER)[1];
    // Made current to show that detaching also clears the current formal layer, which would
    // otherwise point to a record outside the case.
    SetCurrentItem(middle);
    // An index past the last record gives null and detaches nothing.
    EXPECT_EQ(DetachFormalLayer(5), nullptr);
    Handle detached = DetachFormalLayer(1);
    EXPECT_EQ(detached, middle);
    // Neither a sibling nor a parent may remain, or freeing the record would leave links into the
    // laminate.
    EXPECT_EQ(detached->next, nullptr);
    EXPECT_EQ(detached->parent, nullptr);
    EXPECT_EQ(GetCurrentItem(IT_FLAYER), nullptr);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_FLAYER), 2);
    // The laminate no longer holds the record, so the test has to free it.
    FreeItem(detached);
}

} // namespace
