// Tests of the live-item registry: every allocated item has a serial of its
// own until it is freed, so a handle kept outside the store (by a script) is
// recognised as gone, also when a new item takes over its address.
#include "store/store_fixture.h"


#include <algorithm>
#include <cfloat>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

class LiveItemsTest : public StoreTest {};

// Items of the type allocated after the freed ones (in their freeing order,
// `skipped` left out) take their blocks last freed first, each a clean copy
// of the type's template; freed again afterwards.
void ExpectFreedBlocksServeFreshCopies(int type, const std::vector<Handle>& freed, Handle skipped = nullptr)
{
    const ItemType& itemType = ItemTypes[type];
    std::vector<Handle> fresh;
    for (auto item = freed.rbegin(); item != freed.rend(); ++item) {
        if (*item == skipped)
            continue;
        fresh.push_back(AllocItem(type));
        EXPECT_EQ(fresh.back(), *item) << "last freed first";
        EXPECT_EQ(memcmp(reinterpret_cast<const char*>(fresh.back()) + sizeof(Item),
                         reinterpret_cast<const char*>(itemType.templateItem) + sizeof(Item),
                         itemType.itemSize - sizeof(Item)),
                  0);
    }
    for (Handle item : fresh)
        FreeItem(item);
}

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

// A text written at its place: an equal text keeps its block, "-" becomes the
// shared text, null clears the cell, any other text takes a block of its own;
// the old text's block is released after the copy is made, so that it serves
// the next short text of its class.
TEST_F(LiveItemsTest, TextsWrittenAtTheirPlaceKeepEqualTextsAndShareTheDash)
{
    const int place = GetVarOffset(VRP_Name);
    const std::string longText(40, 'm');
    struct Case {
        const char* before;
        const char* written;
        bool sameBlock; // the cell keeps the block it held
    };
    const Case cases[] = {
        {nullptr, "mode", false}, {"mode", "mode", true},  {"mode", "edom", false},
        {"mode", "-", false},     {"-", "-", true},        {"-", "mode", false},
        {"mode", nullptr, false}, {nullptr, nullptr, true}, {"mode", longText.c_str(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before != nullptr ? c.before : "null") + " then " +
                     (c.written != nullptr ? c.written : "null"));
        const Handle ply = CreateStoreItem(IT_PLY);
        SetItemStringAtPlace(ply, place, c.before);
        char* const before = At<char*>(ply, VRP_Name);
        SetItemStringAtPlace(ply, place, c.written);
        const char* after = At<char*>(ply, VRP_Name);
        if (c.written == nullptr)
            EXPECT_EQ(after, nullptr);
        else
            EXPECT_STREQ(after, c.written);
        EXPECT_EQ(after == before, c.sameBlock);
        const Handle other = CreateStoreItem(IT_PLY);
        SetItemStringAtPlace(other, place, "next");
        if (c.before != nullptr && strcmp(c.before, "-") != 0 && !c.sameBlock) {
            EXPECT_EQ(At<char*>(other, VRP_Name), before) << "the released block serves the next text of its class";
        }
        if (c.written != nullptr && strcmp(c.written, "-") == 0) {
            SetItemStringAtPlace(other, place, "-");
            EXPECT_EQ(At<char*>(other, VRP_Name), after) << "one shared text";
        }
        DeleteStoreItem(other);
        DeleteStoreItem(ply);
    }
}

// Texts written into several cells of an item at once end as one
// SetItemStringAtPlace a cell would leave them: a cell that held null takes
// a block of its own (or the shared "-", or stays null), a cell that held a
// text keeps an equal one and releases any other; each cell is one change.
// Texts that may be read beyond their null (cells of 48 bytes here, filled
// with 'x' after it) give the same texts, at each length about the 16- and
// 32-byte blocks.
TEST_F(LiveItemsTest, TextsWrittenIntoCellsAtOnceEndAsWrittenOneByOne)
{
    const std::string lengths[] = {std::string(15, 'a'), std::string(16, 'b'), std::string(31, 'c'),
                                   std::string(32, 'd'), std::string(40, 'e')};
    struct Case {
        int var;
        const char* before;
        const char* written;
    };
    const Case cases[] = {
        {VRP_Name, nullptr, "Matrix tension"},
        {VRP_Comment, nullptr, "-"},
        {VRP_Keys, nullptr, nullptr},
        {VRP_Manufacturer, nullptr, lengths[0].c_str()},
        {VRP_StrengthSetName, nullptr, lengths[1].c_str()},
        {VRP_SelectedCore, nullptr, lengths[2].c_str()},
        {VRP_Dependency, nullptr, lengths[3].c_str()},
        {VRP_CorePly, nullptr, lengths[4].c_str()},
        {VRP_ProcComment, "mode", "mode"},
        {VRP_EnvironmentName, "mode", "edom"},
        {VRP_Name, "mode", "-"},
        {VRP_Comment, "-", "mode"},
        {VRP_Keys, "mode", nullptr},
    };
    constexpr int perItem = 8; // distinct variables in each run of cases
    constexpr size_t CellBytes = 48;
    for (const size_t readable : {size_t{0}, CellBytes}) {
        for (int first = 0; first < static_cast<int>(std::size(cases)); first += perItem) {
            const int count = std::min(perItem, static_cast<int>(std::size(cases)) - first);
            SCOPED_TRACE(testing::Message() << "readable " << readable << ", cases from " << first);
            const Handle ply = CreateStoreItem(IT_PLY);
            const Handle alone = CreateStoreItem(IT_PLY);
            int places[perItem];
            const char* texts[perItem];
            char cells[perItem][CellBytes];
            char* before[perItem];
            for (int k = 0; k < count; ++k) {
                const Case& c = cases[first + k];
                places[k] = GetVarOffset(c.var);
                texts[k] = nullptr;
                if (c.written != nullptr) {
                    memset(cells[k], 'x', CellBytes);
                    memcpy(cells[k], c.written, strlen(c.written) + 1);
                    texts[k] = cells[k];
                }
                SetItemStringAtPlace(ply, places[k], c.before);
                SetItemStringAtPlace(alone, places[k], c.before);
                before[k] = At<char*>(ply, c.var);
            }
            const uint64_t changes = StoreChangeCount(IT_PLY);
            SetFreshItemTextsAtPlaces(ply, places, texts, count, readable);
            EXPECT_EQ(StoreChangeCount(IT_PLY), changes + count);
            for (int k = 0; k < count; ++k) {
                const Case& c = cases[first + k];
                SCOPED_TRACE(c.written != nullptr ? c.written : "null");
                SetItemStringAtPlace(alone, places[k], texts[k]);
                const char* after = At<char*>(ply, c.var);
                const char* expected = At<char*>(alone, c.var);
                if (expected == nullptr) {
                    EXPECT_EQ(after, nullptr);
                    continue;
                }
                ASSERT_NE(after, nullptr);
                EXPECT_STREQ(after, c.written);
                EXPECT_NE(after, texts[k]) << "a copy, never the caller's text";
                const bool dash = strcmp(c.written, "-") == 0;
                EXPECT_EQ(after == expected, dash) << "only the shared text is one block for both items";
                EXPECT_EQ(after == before[k], c.before != nullptr && strcmp(c.before, c.written) == 0);
            }
            DeleteStoreItem(alone);
            DeleteStoreItem(ply);
        }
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

// Freeing an item releases every text it holds, whichever of its text
// variables holds it, the shared "-" and null passed over: the next item of
// the type takes all of them back for its texts (a text left unreleased
// would leave a new block in its place), for an item freed in its parent's
// subtree and for one deleted alone.
TEST_F(LiveItemsTest, EveryTextOfAFreedItemServesTheNextItemsTexts)
{
    struct Case {
        const char* label;
        int type;
        std::vector<int> vars;
        bool asChild;
    };
    const Case cases[] = {
        {"failure result in its layer result", IT_LAYRESRF,
         {VRY_FailureMode, VRY_FailureMode_c, VRY_FailureMode_v, VRY_FailureMode_vc, VRY_FailureMode_r}, true},
        {"ply alone", IT_PLY, {VRP_Name, VRP_Comment, VRP_Keys, VRP_Manufacturer, VRP_CorePly}, false},
    };
    CreateStoreItem(IT_LAMINATE);
    CreateStoreItem(IT_LAYER);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The first variable stays null, the second holds the shared text,
        // the others texts of their own, the last one's the longest.
        auto fill = [&c](Handle item, char mark) {
            std::set<const char*> texts;
            for (size_t k = 1; k < c.vars.size(); ++k) {
                const std::string text = k == 1 ? "-" : std::string(k + 1 == c.vars.size() ? 40 : k, mark);
                SetItemStringVar(c.vars[k], item, text.c_str());
                if (k > 1)
                    texts.insert(Text(item, c.vars[k]));
            }
            return texts;
        };
        const Handle parent = c.asChild ? CreateStoreItem(IT_LAYRES) : nullptr;
        const Handle old = CreateStoreItem(c.type);
        ASSERT_EQ(old->parent == parent, c.asChild);
        const std::set<const char*> released = fill(old, 'x');
        ASSERT_EQ(released.size(), c.vars.size() - 2);
        DeleteStoreItem(c.asChild ? parent : old);
        const Handle fresh = CreateStoreItem(c.asChild ? IT_LAYRES : c.type);
        const Handle item = c.asChild ? CreateStoreItem(c.type) : fresh;
        EXPECT_EQ(fill(item, 'y'), released);
        DeleteStoreItem(fresh);
    }
}

// A layer freed with its result and the result's failure items, with one
// live case and with two: every item of the subtree is dead, no element of
// any case's current-item list keeps one (also an element of another type),
// the storage the items held is released (the leak checker of the sanitizer
// build tells), and new items of their types take the blocks back with fresh
// values and new serials, current nowhere.
TEST_F(LiveItemsTest, AFreedSubtreeLeavesNothingLiveOrCurrentAndItsBlocksServeFreshItems)
{
    for (bool secondCaseHoldsOne : {false, true}) {
        SCOPED_TRACE(secondCaseHoldsOne ? "two cases" : "one case");
        // The start-up case first, the only one; then two new ones.
        const Handle firstCase = CurrentCase != nullptr ? CurrentCase : CreateStoreItem(IT_CASE);
        const Handle laminate = CreateStoreItem(IT_LAMINATE);
        const Handle layer = CreateStoreItem(IT_LAYER);
        const Handle result = CreateStoreItem(IT_LAYRES);
        std::vector<Handle> subtree = {layer, result};
        for (int n = 0; n < 3; ++n) {
            SetCurrentItem(result);
            const Handle failure = CreateStoreItem(IT_LAYRESRF);
            At<double>(failure, VRY_MSb) = 0.25 * n;
            SetItemStringVar(VRY_FailureMode, failure, "mode");
            SetItemDoubleTblVar(0, 2.0, VRY_RF_oops_c, failure);
            subtree.push_back(failure);
        }
        // The last failure item is current in its own element, the first one
        // in the element of another type as well.
        SetItemHandleTblVar(VRC_CurrentItemList, IT_PLY, firstCase, subtree[2]);
        std::vector<Handle> cases = {firstCase};
        if (secondCaseHoldsOne) {
            cases.push_back(CreateStoreItem(IT_CASE));
            SetItemHandleTblVar(VRC_CurrentItemList, IT_LAYRESRF, cases.back(), subtree[3]);
            SetCurrentItemOnly(firstCase);
        }
        ASSERT_EQ(GetHandleArrayElem(Table(firstCase, VRC_CurrentItemList), IT_LAYRESRF), subtree.back());
        std::vector<uint64_t> serials;
        for (Handle item : subtree)
            serials.push_back(GetItemSerial(item));
        const uint64_t laminateSerial = GetItemSerial(laminate);

        DeleteStoreItem(layer);
        for (size_t k = 0; k < subtree.size(); ++k) {
            EXPECT_EQ(IsLiveItem(subtree[k], serials[k]), 0) << k;
            EXPECT_EQ(GetItemSerial(subtree[k]), 0u) << k;
            EXPECT_EQ(IsLiveItemOfType(subtree[k]), 0) << k;
        }
        EXPECT_EQ(IsLiveItem(laminate, laminateSerial), 1);
        EXPECT_EQ(FirstChild(laminate), nullptr);
        for (Handle caseItem : cases)
            for (int type : {IT_PLY, IT_LAYER, IT_LAYRES, IT_LAYRESRF})
                EXPECT_EQ(GetHandleArrayElem(Table(caseItem, VRC_CurrentItemList), type), nullptr) << type;
#if defined(__SANITIZE_ADDRESS__)
        for (Handle item : subtree)
            EXPECT_NE(__asan_region_is_poisoned(item, sizeof(Item)), nullptr) << "a use of the freed item must be caught";
#endif

        // The failure items went into the pool last freed first.
        const Handle fresh = AllocItem(IT_LAYRESRF);
        ASSERT_EQ(fresh, subtree.back());
        EXPECT_GT(GetItemSerial(fresh), serials.back());
        EXPECT_EQ(IsLiveItem(fresh, serials.back()), 0);
        EXPECT_EQ(At<double>(fresh, VRY_MSb), DBL_MAX);
        EXPECT_EQ(Text(fresh, VRY_FailureMode), nullptr);
        EXPECT_EQ(Table(fresh, VRY_RF_oops_c)->data, nullptr);
        EXPECT_EQ(Table(fresh, VRY_RF_oops_c)->count, 0);
        for (Handle caseItem : cases) {
            const Array* list = Table(caseItem, VRC_CurrentItemList);
            for (int k = 0; k < list->count; ++k)
                EXPECT_NE(GetHandleArrayElem(list, k), fresh) << k;
        }
        FreeItem(fresh);
        for (Handle caseItem : cases)
            DeleteStoreItem(caseItem);
    }
}

// Load responses and their parts own no texts, so freeing them takes a
// shorter way: it must still clear every element of every case that holds one
// (its own element, another type's, another case's), whether the part goes
// alone or with its response, and give the blocks back poisoned, last freed
// first, as fresh template copies.
TEST_F(LiveItemsTest, FreedResponsePartsLeaveNoCurrentElementAndComeBackAsFreshCopies)
{
    enum class Held { OwnElement, OtherTypesElement, OtherCasesElement };
    for (Held held : {Held::OwnElement, Held::OtherTypesElement, Held::OtherCasesElement}) {
        for (bool withResponse : {false, true}) {
            SCOPED_TRACE(static_cast<int>(held) * 2 + (withResponse ? 1 : 0));
            const Handle firstCase = CurrentCase != nullptr ? CurrentCase : CreateStoreItem(IT_CASE);
            const Handle laminate = CreateStoreItem(IT_LAMINATE);
            const Handle response = CreateStoreItem(IT_LAMLRSP);
            Handle parts[3];
            for (Handle& part : parts) {
                part = CreateStoreItem(IT_LAMLRSXX);
                ASSERT_EQ(part->parent, response);
                At<double>(part, VRL_N_x) = 7.0;
            }
            std::vector<Handle> cases = {firstCase};
            if (held == Held::OwnElement) {
                SetItemHandleTblVar(VRC_CurrentItemList, IT_LAMLRSXX, firstCase, parts[1]);
            } else if (held == Held::OtherTypesElement) {
                SetItemHandleTblVar(VRC_CurrentItemList, IT_PLY, firstCase, parts[1]);
            } else {
                cases.push_back(CreateStoreItem(IT_CASE));
                SetItemHandleTblVar(VRC_CurrentItemList, IT_LAMLRSXX, cases.back(), parts[1]);
                SetCurrentItemOnly(firstCase);
            }

            std::vector<Handle> freed;
            if (withResponse) {
                DeleteStoreItem(response);
                freed = {parts[0], parts[1], parts[2], response};
            } else {
                DeleteStoreItem(parts[1]);
                freed = {parts[1]};
                EXPECT_EQ(Children(response), (std::vector<Handle>{parts[0], parts[2]}));
            }
            for (Handle item : freed)
                EXPECT_EQ(GetItemSerial(item), 0u);
            for (Handle caseItem : cases) {
                const Array* list = Table(caseItem, VRC_CurrentItemList);
                for (int k = 0; k < list->count; ++k)
                    for (Handle item : freed)
                        EXPECT_NE(GetHandleArrayElem(list, k), item) << k;
            }
#if defined(__SANITIZE_ADDRESS__)
            for (Handle item : freed)
                EXPECT_NE(__asan_region_is_poisoned(item, sizeof(Item)), nullptr) << "a use of the freed item must be caught";
#endif

            ExpectFreedBlocksServeFreshCopies(IT_LAMLRSXX, freed, response);
            DeleteStoreItem(laminate);
            for (size_t k = 1; k < cases.size(); ++k)
                DeleteStoreItem(cases[k]);
        }
    }
}

// A deleted item's children without children of their own are freed run by
// run of one type. Whatever ends a run (a child of another type, one with a
// table that holds a buffer, one with a child, one current in another type's
// element) and whatever the run passes (one current in its own element),
// every child is freed once, in child order, with no element left holding
// it: the pool gives the blocks back last freed first as fresh copies.
TEST_F(LiveItemsTest, RunsOfChildlessChildrenAreAllFreedInChildOrderWhateverEndsThem)
{
    const Handle caseItem = CurrentCase != nullptr ? CurrentCase : CreateStoreItem(IT_CASE);
    CreateStoreItem(IT_LAMINATE);
    const Handle layer = CreateStoreItem(IT_LAYER);
    const Handle result = CreateStoreItem(IT_LAYRES);
    enum class Kind { Plain, OtherType, TableBuffer, OwnElement, WithChild, OtherTypesElement };
    const Kind kinds[] = {Kind::Plain,     Kind::Plain,      Kind::OtherType,         Kind::Plain,
                          Kind::TableBuffer, Kind::OwnElement, Kind::WithChild,     Kind::OtherTypesElement,
                          Kind::Plain,     Kind::Plain,      Kind::OtherType,         Kind::OtherType};
    std::vector<Handle> children;
    std::vector<Handle> responsesInFreeingOrder;
    std::vector<uint64_t> serials;
    for (Kind kind : kinds) {
        const Handle child = AllocItem(kind == Kind::OtherType ? IT_LAYRESRF : IT_LAYRESXX);
        AppendChildItem(result, child);
        children.push_back(child);
        serials.push_back(GetItemSerial(child));
        if (kind == Kind::OtherType) {
            SetItemStringVar(VRY_FailureMode, child, "mode");
            continue;
        }
        At<double>(child, VRY_eps_1b) = 3.0;
        if (kind == Kind::TableBuffer) {
            SetItemDoubleTblVar(0, 2.0, VRY_sig_zx, child);
            ASSERT_NE(Table(child, VRY_sig_zx)->data, nullptr);
        } else if (kind == Kind::OwnElement) {
            SetItemHandleTblVar(VRC_CurrentItemList, IT_LAYRESXX, caseItem, child);
        } else if (kind == Kind::OtherTypesElement) {
            SetItemHandleTblVar(VRC_CurrentItemList, IT_PLY, caseItem, child);
        } else if (kind == Kind::WithChild) {
            const Handle grandchild = AllocItem(IT_LAYRESXX);
            AppendChildItem(child, grandchild);
            children.push_back(grandchild);
            serials.push_back(GetItemSerial(grandchild));
            responsesInFreeingOrder.push_back(grandchild);
        }
        responsesInFreeingOrder.push_back(child);
    }

    DeleteStoreItem(layer);
    for (size_t k = 0; k < children.size(); ++k) {
        EXPECT_EQ(GetItemSerial(children[k]), 0u) << k;
        EXPECT_EQ(IsLiveItem(children[k], serials[k]), 0) << k;
    }
    const Array* list = Table(caseItem, VRC_CurrentItemList);
    for (int k = 0; k < list->count; ++k)
        for (Handle child : children)
            EXPECT_NE(GetHandleArrayElem(list, k), child) << k;

    ExpectFreedBlocksServeFreshCopies(IT_LAYRESXX, responsesInFreeingOrder);
}

#if defined(__SANITIZE_ADDRESS__)
// A run of childless children that fills the item pool part of the way
// through: the children freed while there is room come back from the pool,
// last freed first, exactly as when each child is deleted on its own; the
// rest (and the parent) are freed, not pooled. Freed memory stays in the
// sanitizer's quarantine, so a block comes back only from the pool.
TEST_F(LiveItemsTest, ARunThatFillsThePoolPoolsWhatFreeingOneByOnePools)
{
    const int count = static_cast<int>((size_t{8} << 20) / static_cast<size_t>(ItemTypes[IT_LAYRESXX].itemSize)) + 7;
    std::vector<int> comeBack[2];
    for (bool oneByOne : {false, true}) {
        SCOPED_TRACE(oneByOne ? "one by one" : "as a run");
        ASSERT_EQ(InitStore(), 0);
        CreateStoreItem(IT_LAMINATE);
        const Handle layer = CreateStoreItem(IT_LAYER);
        const Handle result = CreateStoreItem(IT_LAYRES);
        std::vector<Handle> children(static_cast<size_t>(count));
        CreateStoreItems(IT_LAYRESXX, count, children.data());
        ASSERT_EQ(children.back()->parent, result);
        const uint64_t before = StoreChangeCount(IT_LAYRESXX);
        if (oneByOne)
            for (Handle child : children)
                DeleteStoreItem(child);
        DeleteStoreItem(layer);
        EXPECT_GE(StoreChangeCount(IT_LAYRESXX), before + static_cast<uint64_t>(count));
        for (Handle child : children)
            EXPECT_EQ(GetItemSerial(child), 0u);
        std::unordered_map<Handle, int> indexOf;
        for (int k = 0; k < count; ++k)
            indexOf[children[static_cast<size_t>(k)]] = k;
        std::vector<Handle> fresh(static_cast<size_t>(count));
        for (Handle& item : fresh) {
            item = AllocItem(IT_LAYRESXX);
            const auto at = indexOf.find(item);
            comeBack[oneByOne].push_back(at != indexOf.end() ? at->second : -1);
        }
        for (Handle item : fresh)
            FreeItem(item);
    }
    EXPECT_EQ(comeBack[0], comeBack[1]);
    // Some children came back and some did not: the pool filled in the run.
    EXPECT_NE(comeBack[0].front(), -1);
    EXPECT_EQ(comeBack[0].back(), -1);
}

// The pool's room is what runs of creation and freeing leave it: children
// created from the pool and freed again in runs, then a run that fills the
// pool part of the way through, pool the same blocks, in the same order, as
// creating and deleting each child on its own does. The blocks that come
// back are told apart by where they were made (run, step and child).
TEST_F(LiveItemsTest, RunsOfCreationAndFreeingLeaveThePoolTheRoomOfOneByOne)
{
    const int room = static_cast<int>((size_t{8} << 20) / static_cast<size_t>(ItemTypes[IT_LAYRESXX].itemSize));
    // Each step creates that many children under a layer of its own (from
    // the pool first) and then deletes the first `deleted` layers made.
    const struct {
        int children;
        int deleted;
    } steps[] = {{room / 3, 1}, {room / 5, 0}, {room / 2, 1}, {room - room / 4, 2}};
    std::vector<std::pair<int, int>> comeBack[2];
    for (bool oneByOne : {false, true}) {
        SCOPED_TRACE(oneByOne ? "one by one" : "as runs");
        ASSERT_EQ(InitStore(), 0);
        const Handle laminate = CreateStoreItem(IT_LAMINATE);
        std::vector<Handle> layers;
        std::unordered_map<Handle, std::pair<int, int>> madeAt;
        size_t firstLive = 0;
        for (int s = 0; s < static_cast<int>(std::size(steps)); ++s) {
            SetCurrentItem(laminate);
            layers.push_back(CreateStoreItem(IT_LAYER));
            CreateStoreItem(IT_LAYRES);
            std::vector<Handle> children(static_cast<size_t>(steps[s].children));
            if (oneByOne)
                for (Handle& child : children)
                    child = CreateStoreItem(IT_LAYRESXX);
            else
                CreateStoreItems(IT_LAYRESXX, steps[s].children, children.data());
            for (int k = 0; k < steps[s].children; ++k)
                madeAt[children[static_cast<size_t>(k)]] = {s, k};
            for (int d = 0; d < steps[s].deleted; ++d, ++firstLive) {
                const Handle layer = layers[firstLive];
                if (oneByOne)
                    for (Handle result = FirstChild(layer); result != nullptr; result = result->next)
                        while (FirstChild(result) != nullptr)
                            DeleteStoreItem(FirstChild(result));
                DeleteStoreItem(layer);
            }
        }
        std::vector<Handle> fresh(static_cast<size_t>(room) + 3);
        for (Handle& item : fresh) {
            item = AllocItem(IT_LAYRESXX);
            const auto at = madeAt.find(item);
            comeBack[oneByOne].push_back(at != madeAt.end() ? at->second : std::pair<int, int>{-1, -1});
        }
        for (Handle item : fresh)
            FreeItem(item);
    }
    EXPECT_EQ(comeBack[0], comeBack[1]);
    // The pool was full: its last block is one freed before the pool filled.
    EXPECT_NE(comeBack[0].front().first, -1);
    EXPECT_EQ(comeBack[0].back().first, -1);
}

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

// Pooled blocks keep their registry entries while the registry grows and
// other entries leave it (cases are freed, not pooled); each block then
// serves a new item with a serial of its own, and every other item keeps its.
TEST_F(LiveItemsTest, PooledBlocksTakeNewSerialsAfterTheRegistryChanged)
{
    std::vector<Handle> pooled;
    for (int n = 0; n < 50; ++n)
        pooled.push_back(AllocItem(IT_FLAYER));
    for (Handle item : pooled)
        FreeItem(item);
    std::vector<Handle> others;
    std::vector<uint64_t> otherSerials;
    for (int n = 0; n < 5000; ++n) {
        others.push_back(AllocItem(n % 50 == 0 ? IT_CASE : IT_PLY));
        otherSerials.push_back(GetItemSerial(others.back()));
    }
    for (size_t n = 0; n < others.size(); n += 50)
        FreeItem(others[n]);
    std::set<uint64_t> serials(otherSerials.begin(), otherSerials.end());
    std::vector<uint64_t> pooledSerials;
    for (auto block = pooled.rbegin(); block != pooled.rend(); ++block) {
        const Handle item = AllocItem(IT_FLAYER);
        EXPECT_EQ(item, *block) << "the pool gives its blocks back last freed first";
        pooledSerials.push_back(GetItemSerial(item));
        EXPECT_GT(pooledSerials.back(), otherSerials.back());
        EXPECT_TRUE(serials.insert(pooledSerials.back()).second) << "serial " << pooledSerials.back() << " given twice";
        EXPECT_EQ(IsLiveItemOfType(item, IT_FLAYER), 1);
    }
    for (size_t n = 0; n < pooled.size(); ++n) {
        EXPECT_EQ(GetItemSerial(pooled[pooled.size() - 1 - n]), pooledSerials[n]);
        FreeItem(pooled[pooled.size() - 1 - n]);
        EXPECT_EQ(IsLiveItem(pooled[pooled.size() - 1 - n], pooledSerials[n]), 0);
    }
    for (size_t n = 0; n < others.size(); ++n) {
        if (n % 50 == 0)
            continue;
        EXPECT_EQ(GetItemSerial(others[n]), otherSerials[n]) << n;
        FreeItem(others[n]);
    }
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
