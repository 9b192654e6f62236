// Tests of the live-item registry: every allocated item has a serial of its
// own until it is freed, so a handle kept outside the store (by a script) is
// recognised as gone, also when a new item takes over its address.
#include "store/store_fixture.h"

#include <set>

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
    ASSERT_NE(copy->child, nullptr);
    EXPECT_NE(GetItemSerial(copy), GetItemSerial(laminate));
    EXPECT_NE(GetItemSerial(copy->child), GetItemSerial(layer));
    const Handle copiedLayer = copy->child;
    const uint64_t copiedSerial = GetItemSerial(copiedLayer);
    FreeItem(copy);
    EXPECT_EQ(IsLiveItem(copiedLayer, copiedSerial), 0);
    EXPECT_NE(GetItemSerial(layer), 0u) << "freeing the copy leaves the original";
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
