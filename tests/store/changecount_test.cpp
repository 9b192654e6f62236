// The change counts per item type: every way of writing, handing out a
// writable address, creating, linking, moving, sorting or freeing items
// advances the count of the types it touches; reading and writing equal
// bits leave every count alone.
#include "store_fixture.h"

#include <functional>

namespace {

// Builds a laminate with two layers, changes or reads them through the store's accessors and
// compares the change counts taken before and after. SetUp gives the items known values, so a test
// can tell an equal write from a different one. Counts() takes the snapshot that the comparisons
// rest on, indexed by type number. The first test walks a table of actions and builds the store
// again for each row, while the others take their snapshots once in the store the fixture made. A
// snapshot has to follow the creation of the items, because creating them advances counts as well.
class ChangeCountTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        laminate = Create(IT_LAMINATE, "L", VRL_Name);
        layer = Create(IT_LAYER);
        second = Create(IT_LAYER);
        SetItemDoubleVar(45.0, VRY_Ltheta, layer);
        SetItemDoubleVar(-45.0, VRY_Ltheta, second);
        SetItemDoubleTblVar(0, 1.5, VRL_TolMin, laminate);
        SetItemStringVar(VRL_Name, laminate, "L");
        // The calls without an item argument, such as SetIntVar and GetVarAddress, work on the
        // current item, so the laminate is made current last. No layer is current after this; a
        // row that needs one makes it current itself.
        SetCurrentItem(laminate);
    }

    // Every type's count, in type order.
    static std::vector<uint64_t> Counts()
    {
        std::vector<uint64_t> counts;
        // The bound is included, so the vector has ITEM_TYPE_COUNT + 1 elements and an element's
        // index is its type number, as in before[IT_LAYER].
        for (int type = 0; type <= ITEM_TYPE_COUNT; ++type)
            counts.push_back(StoreChangeCount(type));
        return counts;
    }

    // These belong to the store of the latest SetUp and dangle after a TearDown until SetUp
    // assigns them again.
    Handle laminate = nullptr;
    Handle layer = nullptr;
    Handle second = nullptr;
};

// One action and the types whose counts it must raise. Other types may grow too; for those the
// test only checks that the count does not fall.
struct Change {
    const char* what;
    // The handles come in as arguments because the table is built before the store is rebuilt for
    // each row; a captured handle would point into a freed store.
    std::function<void(Handle laminate, Handle layer, Handle second)> act;
    std::vector<int> types; // each must have grown
};

TEST_F(ChangeCountTest, EveryWayOfChangingAnItemAdvancesTheCountOfItsType)
{
    const std::vector<Change> changes = {
        {"double", [](Handle, Handle y, Handle) { SetItemDoubleVar(30.0, VRY_Ltheta, y); }, {IT_LAYER}},
        {"-0 over +0",
         [](Handle, Handle y, Handle) {
             // Moves the angle from 45 to +0 first, so that the next write differs in the sign bit
             // alone. Since 0.0 == -0.0 holds, a comparison by value would miss that write. The
             // check stands inside the action because the step from 45 to 0 already satisfies the
             // outer one.
             SetItemDoubleVar(0.0, VRY_Ltheta, y);
             const uint64_t before = StoreChangeCount(IT_LAYER);
             SetItemDoubleVar(-0.0, VRY_Ltheta, y);
             EXPECT_GT(StoreChangeCount(IT_LAYER), before);
         },
         {IT_LAYER}},
        {"double, direct", [](Handle, Handle y, Handle) { SetItemDoubleVarDirect(31.0, VRY_Ltheta, y); }, {IT_LAYER}},
        {"int", [](Handle l, Handle, Handle) { SetItemIntVar(VRL_n, 7, l); }, {IT_LAMINATE}},
        {"int of the current item", [](Handle, Handle, Handle) { SetIntVar(VRL_n, 9); }, {IT_LAMINATE}},
        {"double of the current item",
         [](Handle, Handle y, Handle) {
             SetCurrentItem(y);
             SetDoubleVar(VRY_Ltheta, 60.0);
         },
         {IT_LAYER}},
        {"text", [](Handle l, Handle, Handle) { SetItemStringVar(VRL_Name, l, "M"); }, {IT_LAMINATE}},
        {"same text", [](Handle l, Handle, Handle) { SetItemStringVar(VRL_Name, l, "L"); }, {IT_LAMINATE}},
        {"text of the current item", [](Handle, Handle, Handle) { SetStringVar(VRL_Name, "N"); }, {IT_LAMINATE}},
        {"table element", [](Handle l, Handle, Handle) { SetItemDoubleTblVar(1, 2.5, VRL_TolMin, l); }, {IT_LAMINATE}},
        {"table element of the current item", [](Handle, Handle, Handle) { SetDoubleTblVar(VRL_TolMin, 0, 3.0); },
         {IT_LAMINATE}},
        {"table cleared", [](Handle l, Handle, Handle) { ClearItemTblVar(VRL_TolMin, l); }, {IT_LAMINATE}},
        {"table element deleted", [](Handle l, Handle, Handle) { DeleteItemDoubleTblVar(VRL_TolMin, l, 0); },
         {IT_LAMINATE}},
        {"table allocated", [](Handle l, Handle, Handle) { AllocItemTblVar(l, 4, VRL_TolMin); }, {IT_LAMINATE}},
        {"address handed out", [](Handle, Handle y, Handle) { GetItemVarPtr(VRY_Ltheta, y); }, {IT_LAYER}},
        {"address through the getter", [](Handle, Handle y, Handle) { GetItemVarAddress(VRY_Ltheta, y); },
         {IT_LAYER}},
        {"address of the current item", [](Handle, Handle, Handle) { GetVarAddress(VRL_n); }, {IT_LAMINATE}},
        {"item created", [](Handle, Handle, Handle) { CreateStoreItem(IT_LAYER); }, {IT_LAYER, IT_LAMINATE}},
        {"items created in a run",
         [](Handle, Handle, Handle) {
             Handle made[3];
             CreateStoreItems(IT_LAYER, 3, made);
         },
         {IT_LAYER, IT_LAMINATE}},
        {"item deleted", [](Handle, Handle y, Handle) { DeleteStoreItem(y); }, {IT_LAYER, IT_LAMINATE}},
        {"children deleted", [](Handle l, Handle, Handle) { DeleteChildItems(l, IT_LAYER); },
         {IT_LAYER, IT_LAMINATE}},
        {"child unlinked and linked again",
         [](Handle l, Handle y, Handle s) {
             UnlinkChildItem(y);
             InsertChildItem(l, y, s);
         },
         {IT_LAYER, IT_LAMINATE}},
        {"layers sorted", [](Handle, Handle, Handle) { SortItemsByVar(VRY_Ltheta, 1); }, {IT_LAYER, IT_LAMINATE}},
        {"laminate copied", [](Handle l, Handle, Handle) { DeleteStoreItem(CopyItem(l)); }, {IT_LAYER, IT_LAMINATE}},
        {"case made", [](Handle, Handle, Handle) { CreateStoreItem(IT_CASE); }, {IT_LAYER, IT_LAMINATE, IT_PLY}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // The test framework has already called SetUp, so each round frees that store first and
        // builds a new one. The pairs stay balanced, and a row that deletes a layer cannot affect
        // the next row.
        TearDown();
        SetUp();
        const std::vector<uint64_t> before = Counts();
        change.act(laminate, layer, second);
        const std::vector<uint64_t> after = Counts();
        for (int type : change.types)
            EXPECT_GT(after[static_cast<size_t>(type)], before[static_cast<size_t>(type)]) << ItemTypes[type].name;
        for (size_t type = 0; type < after.size(); ++type)
            EXPECT_GE(after[type], before[type]) << "counts never go back";
    }
}

TEST_F(ChangeCountTest, ReadingAndWritingEqualBitsChangeNoCount)
{
    const std::vector<uint64_t> before = Counts();
    EXPECT_EQ(GetItemDoubleVar(VRY_Ltheta, layer), 45.0);
    EXPECT_EQ(GetItemDoubleTblVar(VRL_TolMin, laminate, 0), 1.5);
    EXPECT_STREQ(GetItemStringVar(VRL_Name, laminate), "L");
    // SetUp filled index 0 only, hence a count of one.
    EXPECT_EQ(GetItemTblCount(VRL_TolMin, laminate), 1);
    EXPECT_EQ(GetIntVar(VRL_n), GetItemIntVar(laminate, VRL_n));
    SetItemDoubleVar(45.0, VRY_Ltheta, layer);
    SetItemDoubleVarDirect(-45.0, VRY_Ltheta, second);
    // The setter takes variable, value, item, whereas the getter takes item, variable. Writing
    // back what was just read keeps the bits equal whatever the starting value is.
    SetItemIntVar(VRL_n, GetItemIntVar(laminate, VRL_n), laminate);
    SetItemHandleVar(VRY_LhPly, layer, GetItemPtrVar(VRY_LhPly, layer));
    std::vector<Handle> found;
    for (Handle child = FirstChild(laminate); child != nullptr; child = child->next)
        found.push_back(child);
    EXPECT_EQ(found.size(), 2u);
    // One comparison covers all the calls above, so a failure names the type by its index but not
    // the call that caused it.
    EXPECT_EQ(Counts(), before);
}

TEST_F(ChangeCountTest, ReadOnlyAddressesCountNothingAndAreTheWritableOnes)
{
    const std::vector<uint64_t> before = Counts();
    const void* direct = GetItemVarPtrToRead(VRY_Ltheta, layer);
    const void* throughGetter = GetItemVarAddressToRead(VRL_TolMin, laminate);
    ASSERT_NE(direct, nullptr);
    ASSERT_NE(throughGetter, nullptr);
    EXPECT_EQ(*static_cast<const double*>(direct), 45.0);
    EXPECT_EQ(GetItemVarPtrToRead(VRY_Ltheta, nullptr), nullptr);
    EXPECT_EQ(GetItemVarAddressToRead(VRY_Ltheta, nullptr), nullptr);
    EXPECT_EQ(GetItemVarPtrToRead(VRY_Ltheta, laminate), nullptr) << "a variable the item does not hold";
    // Has to stay ahead of the writable getters below, which advance the counts.
    EXPECT_EQ(Counts(), before);

    // The writable addresses are the same and still count.
    EXPECT_EQ(GetItemVarPtr(VRY_Ltheta, layer), direct);
    // Nothing is written through the address; handing it out is enough to count, because the store
    // cannot see later writes through it.
    EXPECT_GT(StoreChangeCount(IT_LAYER), before[IT_LAYER]);
    EXPECT_EQ(GetItemVarAddress(VRL_TolMin, laminate), throughGetter);
    EXPECT_GT(StoreChangeCount(IT_LAMINATE), before[IT_LAMINATE]);
}

TEST_F(ChangeCountTest, ARedirectedPlyVariableCountsAsAPlyChange)
{
    SetCurrentItem(CurrentCase);
    Handle ply = Create(IT_PLY);
    // Taken after the ply is created, since creation alone would raise the count and hide a write
    // that did not.
    const uint64_t before = StoreChangeCount(IT_PLY);
    SetItemDoubleVar(9.0e9, VRP_E_2, ply);
    EXPECT_GT(StoreChangeCount(IT_PLY), before);
    // The overload for several types returns the sum. As single counts never go back, the sum
    // grows whenever one of them does: 5 and 7 give 12, and a change to either gives more.
    EXPECT_EQ(StoreChangeCount({IT_PLY, IT_LAYER}), StoreChangeCount(IT_PLY) + StoreChangeCount(IT_LAYER));
}

} // namespace
