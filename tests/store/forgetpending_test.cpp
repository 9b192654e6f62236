// Pending children given up by their producer itself: the store clears the
// mark as a drop clears it, without calling the producer back.
#include "store_fixture.h"

#include <vector>

namespace {

struct Calls {
    int materialized = 0;
    int dropped = 0;
};
Calls calls;

void MakeTwo(Handle parent)
{
    ++calls.materialized;
    SetCurrentItem(parent);
    for (int loadType = 1; loadType <= 2; ++loadType)
        SetItemIntVar(VRY_loadtype, loadType, CreateStoreItem(IT_LAYRESXX));
}

void CountDrop(Handle)
{
    ++calls.dropped;
}

constexpr PendingChildrenProducer Producer = {MakeTwo, CountDrop};

class ForgetPendingTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        calls = Calls{};
        SetPendingChildrenProducer(IT_LAYRES, &Producer);
        CreateStoreItem(IT_CASE);
        CreateStoreItem(IT_LAMINATE);
        CreateStoreItem(IT_LAYER);
        result = CreateStoreItem(IT_LAYRES);
    }
    void TearDown() override
    {
        StoreTest::TearDown();
        SetPendingChildrenProducer(IT_LAYRES, nullptr);
    }

    // A layer response of the load type appended to the result.
    Handle Append(int loadType)
    {
        SetCurrentItem(result);
        Handle item = CreateStoreItem(IT_LAYRESXX);
        SetItemIntVar(VRY_loadtype, loadType, item);
        return item;
    }

    std::vector<int> LoadTypes() const
    {
        std::vector<int> types;
        for (Handle child = FirstChild(result); child != nullptr; child = child->next)
            types.push_back(GetItemIntVar(child, VRY_loadtype));
        return types;
    }

    Handle result = nullptr;
};

// A forgotten block, at the end or before a child, is neither created nor
// dropped through the producer; the result keeps its created children, its
// type's change count grows as a drop makes it grow, and a block marked
// afterwards sits at the end, after every child.
TEST_F(ForgetPendingTest, AForgottenBlockLeavesTheCreatedChildrenAndNoPlaceBehind)
{
    for (const bool followed : {false, true}) {
        SCOPED_TRACE(followed ? "block before a child" : "block at the end");
        Append(7);
        MarkChildrenPending(result);
        if (followed)
            Append(8);
        ASSERT_NE(result->flags & ITEM_CHILDREN_PENDING, 0u);
        const uint64_t before = StoreChangeCount(IT_LAYRES);

        ForgetPendingChildren(result);

        EXPECT_EQ(result->flags & ITEM_CHILDREN_PENDING, 0u);
        EXPECT_GT(StoreChangeCount(IT_LAYRES), before);
        EXPECT_EQ(PendingBlockBefore(result), nullptr);
        const std::vector<int> created = followed ? std::vector<int>{7, 8} : std::vector<int>{7};
        EXPECT_EQ(LoadTypes(), created);
        EXPECT_EQ(calls.dropped, 0);
        EXPECT_EQ(calls.materialized, 0);

        MarkChildrenPending(result);
        EXPECT_EQ(PendingBlockBefore(result), nullptr);
        std::vector<int> expected = created;
        expected.insert(expected.end(), {1, 2});
        EXPECT_EQ(LoadTypes(), expected);
        EXPECT_EQ(calls.materialized, 1);
        EXPECT_EQ(calls.dropped, 0);

        DeleteChildItems(result, IT_LAYRESXX);
        calls = Calls{};
    }
}

// An item without pending children, and null, are left alone: nothing is
// counted as changed.
TEST_F(ForgetPendingTest, NothingPendingIsNothingToForget)
{
    const uint64_t before = StoreChangeCount(IT_LAYRES);
    ForgetPendingChildren(result);
    ForgetPendingChildren(nullptr);
    EXPECT_EQ(StoreChangeCount(IT_LAYRES), before);
    EXPECT_EQ(result->flags & ITEM_CHILDREN_PENDING, 0u);
    EXPECT_EQ(calls.dropped, 0);
}

} // namespace
