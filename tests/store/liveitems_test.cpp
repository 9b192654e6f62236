// Tests of the live-item registry: every allocated item has a serial of its
// own until it is freed, so a handle kept outside the store (by a script) is
// recognised as gone, also when a new item takes over its address.
#include "store/store_fixture.h"

#include <cfloat>
#include <set>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

class LiveItemsTest : public StoreTest {};

TEST_F(LiveItemsTest, AllocatedItemsAreLiveUntilFreedAndSerialsAreNeverReused)
{
    EXPECT_EQ(GetItemSerial(nullptr), 0u);
    EXPECT_EQ(IsLiveItem(nullptr, 0), 0);
    std::set<uint64_t> serials;
    // Plies of one size, created and deleted in turn: a freed block may come
    // back for the next one, and each time the old serial must no longer match.
    for (int round = 0; round < 20; ++round) {
        const Handle ply = CreateStoreItem(IT_PLY);
        const uint64_t serial = GetItemSerial(ply);
        ASSERT_NE(serial, 0u);
        EXPECT_TRUE(serials.insert(serial).second) << "serial " << serial << " given twice";
        EXPECT_EQ(IsLiveItem(ply, serial), 1);
        EXPECT_EQ(IsLiveItem(ply, serial + 1), 0);
        DeleteStoreItem(ply);
        EXPECT_EQ(IsLiveItem(ply, serial), 0);
    }
}

TEST_F(LiveItemsTest, CopiesAndTheirChildrenGetSerialsOfTheirOwn)
{
    const Handle laminate = CreateStoreItem(IT_LAMINATE);
    const Handle layer = AllocItem(IT_FLAYER);
    AppendChildItem(laminate, layer);
    const Handle copy = CopyItem(laminate);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(FirstChild(copy), nullptr);
    EXPECT_NE(GetItemSerial(copy), GetItemSerial(laminate));
    EXPECT_NE(GetItemSerial(FirstChild(copy)), GetItemSerial(layer));
    const Handle copiedLayer = FirstChild(copy);
    const uint64_t copiedSerial = GetItemSerial(copiedLayer);
    FreeItem(copy);
    EXPECT_EQ(IsLiveItem(copiedLayer, copiedSerial), 0);
    EXPECT_NE(GetItemSerial(layer), 0u) << "freeing the copy leaves the original";
}

TEST_F(LiveItemsTest, AFreedItemIsPoisonedUntilItsBlockServesANewItemOfItsType)
{
    const Handle ply = AllocItem(IT_PLY);
    SetText(ply, VRP_Name, "old");
    At<double>(ply, VRP_mr) = 0.5;
    const uint64_t serial = GetItemSerial(ply);
    FreeItem(ply);
    EXPECT_EQ(IsLiveItem(ply, serial), 0);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__asan_region_is_poisoned(ply, sizeof(Item)), static_cast<void*>(ply))
        << "a use of the freed item must be caught";
#endif
    const Handle reused = AllocItem(IT_PLY);
    ASSERT_EQ(reused, ply) << "the freed block serves the next item of its type";
    EXPECT_GT(GetItemSerial(reused), serial);
    EXPECT_EQ(IsLiveItem(ply, serial), 0);
    EXPECT_EQ(Text(reused, VRP_Name), nullptr) << "the reused block holds a fresh template copy";
    EXPECT_EQ(At<double>(reused, VRP_mr), DBL_MAX);
    FreeItem(reused);
}

// Items freed with texts and tables come back most recently freed first, each
// as a fresh template copy; the storage they held is released, which the leak
// checker of the sanitizer build would report otherwise.
TEST_F(LiveItemsTest, PooledBlocksComeBackLastFreedFirstWithEmptyStorage)
{
    Handle plies[2];
    for (Handle& ply : plies) {
        ply = AllocItem(IT_PLY);
        SetText(ply, VRP_Name, "pooled");
        SetItemStrTblVar(VRP_StatVarName, ply, 0, "VRP_E_2");
        SetItemDoubleTblVar(0, 1.5, VRP_StdDev, ply);
    }
    FreeItem(plies[0]);
    FreeItem(plies[1]);
    for (Handle expected : {plies[1], plies[0]}) {
        const Handle reused = AllocItem(IT_PLY);
        ASSERT_EQ(reused, expected);
        EXPECT_EQ(Text(reused, VRP_Name), nullptr);
        for (int table : {VRP_StatVarName, VRP_StdDev}) {
            EXPECT_EQ(Table(reused, table)->count, 0) << table;
            EXPECT_EQ(Table(reused, table)->data, nullptr) << table;
        }
        EXPECT_EQ(reused->next, nullptr) << "the pool's link does not survive into the item";
    }
    FreeItem(plies[0]);
    FreeItem(plies[1]);
}

// A short text that a deleted item released serves the next text of its size
// class; a long one is freed. Either way the new text is a malloc block of its
// own, which the caller may take over and free.
TEST_F(LiveItemsTest, ReleasedShortTextsServeTheNextTextsOfTheirSize)
{
    struct Case {
        size_t length;
        bool reused;
    };
    for (const Case& c : {Case{0, true}, Case{15, true}, Case{16, true}, Case{63, true}, Case{64, false}}) {
        const std::string text(c.length, 'x');
        const Handle old = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, old, text.c_str());
        const char* released = Text(old, VRP_Name);
        DeleteStoreItem(old);
#if defined(__SANITIZE_ADDRESS__)
        if (c.reused) {
            EXPECT_NE(__asan_region_is_poisoned(const_cast<char*>(released), 1), nullptr) << c.length;
        }
#endif
        const Handle fresh = CreateStoreItem(IT_PLY);
        const std::string other(c.length, 'y');
        SetItemStringVar(VRP_Name, fresh, other.c_str());
        if (c.reused) {
            EXPECT_EQ(Text(fresh, VRP_Name), released) << c.length;
        }
        EXPECT_EQ(Text(fresh, VRP_Name), other) << c.length;
        char* taken = SetItemStringVar(VRP_Name, fresh, nullptr);
        EXPECT_STREQ(taken, other.c_str());
        free(taken);
        DeleteStoreItem(fresh);
    }
}

// The result texts of a large laminate, released together when its results
// are dropped, all come back for the texts of the next run.
TEST_F(LiveItemsTest, EveryTextOfAThousandFreedItemsServesTheNextThousand)
{
    std::vector<Handle> items;
    std::set<const char*> released;
    for (int n = 0; n < 1000; ++n) {
        items.push_back(CreateStoreItem(IT_PLY));
        SetItemStringVar(VRP_Name, items.back(), ("ply " + std::to_string(1000 + n)).c_str());
        released.insert(Text(items.back(), VRP_Name));
    }
    for (Handle item : items)
        DeleteStoreItem(item);
    std::set<const char*> taken;
    for (int n = 0; n < 1000; ++n) {
        Handle item = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, item, ("new " + std::to_string(1000 + n)).c_str());
        taken.insert(Text(item, VRP_Name));
    }
    EXPECT_EQ(taken, released);
}

#if defined(__SANITIZE_ADDRESS__)
// Freed memory stays in the sanitizer's quarantine, so a block comes back at
// once only from the pool.
TEST_F(LiveItemsTest, AnItemOfAnEarlierLayoutIsFreedNotPooled)
{
    const Handle survivor = AllocItem(IT_PLY);
    ASSERT_EQ(InitStore(), 0);
    FreeItem(survivor);
    const Handle fresh = AllocItem(IT_PLY);
    EXPECT_NE(fresh, survivor) << "an item of the earlier layout may have another size";
    FreeItem(fresh);
}
#endif

TEST_F(LiveItemsTest, ManyItemsFreedOutOfOrderLeaveTheOthersWithTheirSerials)
{
    std::vector<Handle> items;
    std::vector<uint64_t> serials;
    for (int n = 0; n < 3000; ++n) {
        items.push_back(AllocItem(n % 2 == 0 ? IT_FLAYER : IT_PLY));
        serials.push_back(GetItemSerial(items.back()));
    }
    for (size_t n = 0; n < items.size(); n += 3)
        FreeItem(items[n]);
    for (size_t n = 0; n < items.size(); ++n) {
        if (n % 3 == 0)
            EXPECT_EQ(IsLiveItem(items[n], serials[n]), 0) << n;
        else
            EXPECT_EQ(GetItemSerial(items[n]), serials[n]) << n;
    }
    for (size_t n = 0; n < items.size(); ++n)
        if (n % 3 != 0)
            FreeItem(items[n]);
}

TEST_F(LiveItemsTest, ItemsOfTypeAreTheNthItemsInOrder)
{
    for (int n = 0; n < 4; ++n)
        CreateStoreItem(IT_PLY);
    CreateStoreItem(IT_LAMINATE);
    const std::vector<Handle> plies = GetItemsOfType(IT_PLY);
    ASSERT_EQ(plies.size(), 4u);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(plies[static_cast<size_t>(n)], GetNthItem(n, IT_PLY));
    EXPECT_TRUE(GetItemsOfType(IT_FIBER).empty());
}

} // namespace
