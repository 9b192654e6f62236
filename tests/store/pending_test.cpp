// Pending children: a producer's children are created on the first read of
// their parent, at the place they would have had if created at once, without
// changing the current items; freeing or dropping them creates nothing.
#include "store_fixture.h"

#include <functional>

namespace {

// A producer of three layer responses (load types 1 to 3) below a layer
// result, counting its calls; the one it creates last becomes current, as a
// creation does.
struct Counts {
    int materialized = 0;
    int dropped = 0;
    Handle currentCaseSeen = nullptr;
};
Counts counts;

void MakeThree(Handle parent)
{
    ++counts.materialized;
    counts.currentCaseSeen = CurrentCase;
    SetCurrentItem(parent);
    for (int loadType = 1; loadType <= 3; ++loadType)
        SetItemIntVar(VRY_loadtype, loadType, CreateStoreItem(IT_LAYRESXX));
}

void CountDrop(Handle)
{
    ++counts.dropped;
}

constexpr PendingChildrenProducer Producer = {MakeThree, CountDrop};

// The same producer, naming the type of its children.
constexpr PendingChildrenProducer LeafProducer = {MakeThree, CountDrop, IT_LAYRESXX};

class PendingChildrenTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        counts = Counts{};
        SetPendingChildrenProducer(IT_LAYRES, &Producer);
        caseItem = CreateStoreItem(IT_CASE);
        laminate = CreateStoreItem(IT_LAMINATE);
        layer = CreateStoreItem(IT_LAYER);
        result = CreateStoreItem(IT_LAYRES);
    }
    void TearDown() override
    {
        StoreTest::TearDown();
        SetPendingChildrenProducer(IT_LAYRES, nullptr);
    }

    // A layer response of load type 0 (made current, as a creation does).
    Handle Own()
    {
        SetCurrentItem(result);
        return CreateStoreItem(IT_LAYRESXX);
    }

    static std::vector<int> LoadTypes(Handle item)
    {
        std::vector<int> types;
        for (Handle child = FirstChild(item); child != nullptr; child = child->next)
            types.push_back(child->type == IT_LAYRESXX ? GetItemIntVar(child, VRY_loadtype) : -1);
        return types;
    }

    Handle caseItem = nullptr, laminate = nullptr, layer = nullptr, result = nullptr;
};

// The block sits where it was marked: children appended or inserted after
// it follow it, also when the child it preceded leaves; the block is created
// once, and the current items and case are those before the read.
TEST_F(PendingChildrenTest, TheBlockKeepsItsPlaceAmongLaterChildren)
{
    Handle first = Own();
    MarkChildrenPending(result);
    EXPECT_EQ(FirstCreatedChild(result), first);
    Handle b = Own();
    Handle c = AllocItem(IT_LAYRESXX);
    InsertChildItem(result, c, b);
    Handle d = Own();
    UnlinkChildItem(b);
    UnlinkChildItem(c);
    UnlinkChildItem(d);
    Handle e = Own();
    for (Handle item : {first, c, e})
        SetItemIntVar(VRY_loadtype, 7, item);
    FreeItem(b);
    FreeItem(c);
    FreeItem(d);
    Handle currentBefore = GetCurrentItem(IT_LAYRESXX);
    Handle otherCase = CreateStoreItem(IT_CASE);
    ASSERT_EQ(CurrentCase, otherCase);

    EXPECT_EQ(LoadTypes(result), (std::vector<int>{7, 1, 2, 3, 7}));
    EXPECT_EQ(counts.materialized, 1);
    EXPECT_EQ(counts.currentCaseSeen, caseItem);
    EXPECT_EQ(CurrentCase, otherCase);
    CurrentCase = caseItem;
    EXPECT_EQ(GetCurrentItem(IT_LAYRESXX), currentBefore);
    EXPECT_EQ(LastChild(result), e);
    EXPECT_EQ(LoadTypes(result).size(), 5u);
    EXPECT_EQ(counts.materialized, 1);
    EXPECT_EQ(counts.dropped, 0);
}

// Appending to an item whose block is at the end puts the new child after
// the block; marking again first creates the earlier block.
TEST_F(PendingChildrenTest, AppendsFollowTheBlockAndASecondMarkCreatesTheFirst)
{
    MarkChildrenPending(result);
    SetItemIntVar(VRY_loadtype, 7, Own());
    MarkChildrenPending(result);
    EXPECT_EQ(counts.materialized, 1);
    SetItemIntVar(VRY_loadtype, 8, Own());
    EXPECT_EQ(LoadTypes(result), (std::vector<int>{1, 2, 3, 7, 1, 2, 3, 8}));
    EXPECT_EQ(counts.materialized, 2);
}

// Every store walk over the children sees the pending ones; a copy gets
// them as ordinary children.
TEST_F(PendingChildrenTest, StoreWalksCreateThePendingChildren)
{
    const std::vector<std::pair<const char*, std::function<void()>>> walks = {
        {"count", [&] { EXPECT_EQ(CountChildItemsOfType(result, IT_LAYRESXX), 3); }},
        {"find", [&] { EXPECT_NE(FindChildItemByIntVar(result, VRY_loadtype, IT_LAYRESXX, 2), nullptr); }},
        {"nth", [&] {
             SetCurrentItem(result);
             EXPECT_NE(GetNthItem(2, IT_LAYRESXX), nullptr);
         }},
        {"copy", [&] {
             Handle copy = CopyItem(laminate);
             ASSERT_NE(copy, nullptr);
             Handle copiedResult = FirstChild(FirstChild(copy));
             EXPECT_EQ(copiedResult->flags & ITEM_CHILDREN_PENDING, 0u);
             EXPECT_EQ(LoadTypes(copiedResult), (std::vector<int>{1, 2, 3}));
             FreeItem(copy);
         }},
        {"delete of a type", [&] {
             DeleteChildItems(result, IT_LAYRESXX);
             EXPECT_EQ(FirstChild(result), nullptr);
         }},
    };
    for (const auto& [name, walk] : walks) {
        SCOPED_TRACE(name);
        counts = Counts{};
        DeleteChildItems(result, -1);
        MarkChildrenPending(result);
        walk();
        EXPECT_EQ(counts.materialized, 1);
        EXPECT_EQ(result->flags & ITEM_CHILDREN_PENDING, 0u);
    }
}

// A deletion of another type passes over the block of a producer that names
// the type of its children; a deletion of that type, or of every type,
// creates the block first.
TEST_F(PendingChildrenTest, ADeletionOfAnotherTypePassesOverTheBlockOfNamedChildren)
{
    SetPendingChildrenProducer(IT_LAYRES, &LeafProducer);
    for (int type : {int{IT_LAYRESRF}, int{IT_LAYRESXX}, -1}) {
        SCOPED_TRACE(type);
        counts = Counts{};
        DeleteChildItems(result, -1);
        SetCurrentItem(result);
        CreateStoreItem(IT_LAYRESRF);
        MarkChildrenPending(result);
        DeleteChildItems(type == -1 ? result : laminate, type);
        EXPECT_EQ(counts.materialized, type == IT_LAYRESRF ? 0 : 1);
        const std::vector<int> left = type == IT_LAYRESRF   ? std::vector<int>{1, 2, 3}
                                    : type == IT_LAYRESXX ? std::vector<int>{-1}
                                                          : std::vector<int>{};
        EXPECT_EQ(LoadTypes(result), left);
    }
}

// Blocks of several parents, some followed by later children and some at
// the end: each keeps its own place while the others are dropped, created
// or marked again, also once none is left before a child and a new one is.
TEST_F(PendingChildrenTest, BlocksOfSeveralParentsKeepTheirPlaces)
{
    std::vector<Handle> results = {result};
    for (int k = 0; k < 5; ++k) {
        SetCurrentItem(layer);
        results.push_back(CreateStoreItem(IT_LAYRES));
    }
    auto markAndFollow = [](Handle parent, bool followed) {
        MarkChildrenPending(parent);
        if (followed) {
            SetCurrentItem(parent);
            SetItemIntVar(VRY_loadtype, 7, CreateStoreItem(IT_LAYRESXX));
        }
    };
    // Every other parent's block is followed by a child.
    for (size_t k = 0; k < results.size(); ++k)
        markAndFollow(results[k], k % 2 == 0);
    for (size_t k = 0; k < results.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(PendingBlockBefore(results[k]), k % 2 == 0 ? FirstCreatedChild(results[k]) : nullptr);
    }
    // Drop the first and last, create one in the middle, leave the others.
    DropPendingChildren(results.front());
    DropPendingChildren(results.back());
    EXPECT_EQ(LoadTypes(results[2]), (std::vector<int>{1, 2, 3, 7}));
    EXPECT_EQ(LoadTypes(results[3]), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(LoadTypes(results[4]), (std::vector<int>{1, 2, 3, 7}));
    EXPECT_EQ(LoadTypes(results[0]), (std::vector<int>{7}));
    // None is before a child now; each parent marked again, in the other
    // order, gets its block before its new child.
    for (size_t k = results.size(); k-- > 0;)
        markAndFollow(results[k], k % 2 == 1);
    for (size_t k = 0; k < results.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(PendingBlockBefore(results[k]), k % 2 == 1 ? LastCreatedChild(results[k]) : nullptr);
        std::vector<int> types = LoadTypes(results[k]);
        EXPECT_EQ(types.back(), k % 2 == 1 ? 7 : 3);
    }
}

// Freeing the parent, or an ancestor, and dropping give the block up
// without creating it; an item of a type without producer is never marked.
TEST_F(PendingChildrenTest, FreeingAndDroppingCreateNothing)
{
    MarkChildrenPending(result);
    DropPendingChildren(result);
    EXPECT_EQ(counts.dropped, 1);
    EXPECT_EQ(FirstChild(result), nullptr);

    MarkChildrenPending(result);
    DeleteStoreItem(laminate);
    EXPECT_EQ(counts.dropped, 2);
    EXPECT_EQ(counts.materialized, 0);

    Handle ply = CreateStoreItem(IT_PLY);
    MarkChildrenPending(ply);
    EXPECT_EQ(ply->flags & ITEM_CHILDREN_PENDING, 0u);
    MarkChildrenPending(nullptr);
    DropPendingChildren(nullptr);
}

// A block the producer has given up itself, at the end or before a child, is
// forgotten without being created or dropped through the producer; the
// result keeps its created children, its type's change count grows as a
// drop makes it grow, and a block marked afterwards sits at the end.
TEST_F(PendingChildrenTest, AForgottenBlockLeavesTheCreatedChildrenAndNoPlaceBehind)
{
    for (const bool followed : {false, true}) {
        SCOPED_TRACE(followed ? "block before a child" : "block at the end");
        SetItemIntVar(VRY_loadtype, 7, Own());
        MarkChildrenPending(result);
        if (followed)
            SetItemIntVar(VRY_loadtype, 8, Own());
        ASSERT_NE(result->flags & ITEM_CHILDREN_PENDING, 0u);
        const uint64_t before = StoreChangeCount(IT_LAYRES);

        ForgetPendingChildren(result);

        EXPECT_EQ(result->flags & ITEM_CHILDREN_PENDING, 0u);
        EXPECT_GT(StoreChangeCount(IT_LAYRES), before);
        EXPECT_EQ(PendingBlockBefore(result), nullptr);
        const std::vector<int> created = followed ? std::vector<int>{7, 8} : std::vector<int>{7};
        EXPECT_EQ(LoadTypes(result), created);
        EXPECT_EQ(counts.dropped, 0);
        EXPECT_EQ(counts.materialized, 0);

        MarkChildrenPending(result);
        EXPECT_EQ(PendingBlockBefore(result), nullptr);
        std::vector<int> expected = created;
        expected.insert(expected.end(), {1, 2, 3});
        EXPECT_EQ(LoadTypes(result), expected);
        EXPECT_EQ(counts.materialized, 1);
        EXPECT_EQ(counts.dropped, 0);

        DeleteChildItems(result, IT_LAYRESXX);
        counts = Counts{};
    }
}

// An item without pending children, and null, are left alone: nothing is
// counted as changed.
TEST_F(PendingChildrenTest, NothingPendingIsNothingToForget)
{
    const uint64_t before = StoreChangeCount(IT_LAYRES);
    ForgetPendingChildren(result);
    ForgetPendingChildren(nullptr);
    EXPECT_EQ(StoreChangeCount(IT_LAYRES), before);
    EXPECT_EQ(result->flags & ITEM_CHILDREN_PENDING, 0u);
    EXPECT_EQ(counts.dropped, 0);
}

// A chain of load-part edits that holds when the block is created takes the
// counts the creation moves as its own and keeps the edits it counted; one
// broken before (a write into a child) stays broken, and a write after
// the creation breaks it as before.
TEST_F(PendingChildrenTest, TheCreationCarriesAHoldingChainOfLoadEdits)
{
    static constexpr int Chained[] = {IT_LAYRES, IT_LAYRESXX};
    const int owner = 0;
    for (const bool writtenBefore : {false, true}) {
        SCOPED_TRACE(writtenBefore ? "written before" : "held before");
        Handle parent = CreateStoreItem(IT_LAYRES);
        Handle own = Own();
        MarkChildrenPending(parent);
        LoadEditChain& chain = store_changes::loadEditChain;
        chain.Arm(&owner, Chained, 2, nullptr);
        chain.edits = 2;
        if (writtenBefore)
            SetItemIntVar(VRY_loadtype, 4, own);
        const uint64_t made = StoreChangeCount(IT_LAYRESXX);
        ASSERT_NE(FirstChild(parent), nullptr);
        EXPECT_GT(StoreChangeCount(IT_LAYRESXX), made);
        EXPECT_EQ(chain.Holds(&owner), !writtenBefore);
        EXPECT_EQ(chain.edits, 2u);
        SetItemIntVar(VRY_loadtype, 5, own);
        EXPECT_FALSE(chain.Holds(&owner));
        chain.Disarm();
    }
}

} // namespace
