// Items: creation where the store expects them, linking, deep copies (the
// plate stiffener included), deletion with its side effects, replacement and
// moves, and the current items that freed items leave behind.
#include "store_fixture.h"

#include "gui/gui.h"
#include "panel/panel.h"

#include <cstring>
#include <ctime>
#include <vector>

namespace {

// The helpers build items for tests that care about order and links. The children in Laminate are
// allocated and appended directly, not created through the store, so a test may give the types in
// whatever order it needs.
class ItemTest : public StoreTest {
protected:
    // A laminate under the current case holding, in order, the given types.
    static Handle Laminate(std::initializer_list<int> childTypes, const char* name = "L")
    {
        // Creating the laminate also makes it the current one, which the InsertLayerItem test
        // relies on because that function takes no parent.
        Handle laminate = Create(IT_LAMINATE, name, VRL_Name);
        for (int type : childTypes)
            AppendChildItem(laminate, AllocItem(type));
        return laminate;
    }
    // Reads the type of each handle, so the items must still be alive when this is called.
    static std::vector<int> TypesOf(const std::vector<Handle>& items)
    {
        std::vector<int> types;
        for (Handle item : items)
            types.push_back(item->type);
        return types;
    }
};

TEST_F(ItemTest, AllocItemOfAnUnknownTypeReportsAndYieldsNull)
{
    EXPECT_EQ(AllocItem(ITEM_TYPE_COUNT), nullptr);
    EXPECT_EQ(AllocItem(-1), nullptr);
    // The full list is compared, so each failing call must report exactly once and in order. 107
    // is ITEM_TYPE_COUNT, the first number past the last type.
    EXPECT_EQ(CapturedDiagnostics, (std::vector<std::string>{"Unknown item type 107", "Unknown item type -1"}));
    EXPECT_EQ(CreateStoreItem(500), nullptr);
}

TEST_F(ItemTest, ANewCaseHasExactlyOneOptionsItem)
{
    // The clock is read on both sides of the creation, and the stamp must lie between the two
    // readings. The bounds are inclusive because all three may fall within the same second.
    int64_t before = time(nullptr);
    Handle newCase = CreateStoreItem(IT_CASE);
    int64_t after = time(nullptr);
    ASSERT_NE(newCase, nullptr);
    // The case that is current when a test starts is not in the case list, so the new case is the
    // only one listed.
    EXPECT_EQ(ListedCases(), std::vector<Handle>{newCase});
    EXPECT_EQ(CurrentCase, newCase);
    std::vector<Handle> children = Children(newCase);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->type, IT_GENERAL);
    EXPECT_EQ(children[0]->parent, newCase);
    // The list of current items is indexed by type number, so the slot IT_GENERAL must already
    // point at the options item that came with the case.
    EXPECT_EQ(GetHandleArrayElem(Table(newCase, VRC_CurrentItemList), IT_GENERAL), children[0]);
    EXPECT_GE(Table(newCase, VRC_CurrentItemList)->count, 40);
    EXPECT_GE(At<int64_t>(newCase, VRC_Time), before);
    EXPECT_LE(At<int64_t>(newCase, VRC_Time), after);
}

TEST_F(ItemTest, ANewCaseCopiesTheOptionDefaults)
{
    // While this global is set, allocating a case copies it into the options item of that case.
    // AllocItem alone is enough; the case need not be listed or current.
    OptionsDefaultsItem = AllocItem(IT_GENERAL);
    SetText(OptionsDefaultsItem, VRG_Author, "defaults");
    Handle newCase = AllocItem(IT_CASE);
    Handle options = GetHandleArrayElem(Table(newCase, VRC_CurrentItemList), IT_GENERAL);
    ASSERT_NE(options, nullptr);
    // Both the item and its text must be separate storage. Otherwise freeing the case below would
    // also release the defaults, which are freed on their own afterwards.
    EXPECT_NE(options, OptionsDefaultsItem);
    EXPECT_EQ(options->parent, newCase);
    EXPECT_STREQ(Text(options, VRG_Author), "defaults");
    EXPECT_NE(Text(options, VRG_Author), Text(OptionsDefaultsItem, VRG_Author));
    FreeItem(newCase);
    FreeItem(OptionsDefaultsItem);
    // Reset so that a case allocated later does not copy from a freed item.
    OptionsDefaultsItem = nullptr;
}

TEST_F(ItemTest, StiffenerNamesFollowThePlate)
{
    char name[64];
    // Without a plate the name falls back to "(untitled)".
    MakeStiffenerName(nullptr, name, sizeof name);
    EXPECT_STREQ(name, "Stiffener for plate (untitled)");
    Handle plate = Create(IT_PLATE, "Wing skin", VRT_Name);
    MakeStiffenerName(plate, name, sizeof name);
    EXPECT_STREQ(name, "Stiffener for plate Wing skin");
    // The size includes the terminator: 12 bytes hold the 11 characters "Stiffener f" and the
    // final zero.
    MakeStiffenerName(plate, name, 12);
    EXPECT_STREQ(name, "Stiffener f");
}

TEST_F(ItemTest, CreatingWithoutCurrentParentLeavesTheItemUnlinkedButCurrent)
{
    // A new IT_FLAYER belongs under the current laminate and there is none here. The creation
    // still succeeds and reports the missing parent, so callers cannot take a non-null result as
    // proof that the item is linked.
    Handle layer = CreateStoreItem(IT_FLAYER);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->parent, nullptr);
    EXPECT_EQ(GetCurrentItem(IT_FLAYER), layer);
    EXPECT_TRUE(Captured("No current parent item (IT_LAMINATE) for new IT_FLAYER"));
    std::vector<Handle> caseChildren = Children(CurrentCase);
    // Deleting must cope with an item that has no parent: its current slot is cleared and the
    // children of the case stay as they were.
    DeleteStoreItem(layer);
    EXPECT_EQ(GetCurrentItem(IT_FLAYER), nullptr);
    EXPECT_EQ(Children(CurrentCase), caseChildren);
}

// A created item is a fresh copy of its type's template, also when its block
// held an item with other values before; it goes to the end of the current
// parent's children and becomes current, the current items of the types below
// its type cleared, as AllocItem, AppendChildItem and SetCurrentItem leave it.
TEST_F(ItemTest, CreatedItemsHoldTheirTemplateAtTheEndOfTheParentAndBecomeCurrent)
{
    // Builds one chain of laminate, layer, layer result and failure result. Making the laminate
    // current again puts the load response beside the layer, and the loading goes under the case.
    // The deeper items later serve as stale current items that a creation has to clear.
    Handle laminate = Create(IT_LAMINATE);
    Handle layer = Create(IT_LAYER);
    Handle result = Create(IT_LAYRES);
    Handle failure = Create(IT_LAYRESRF);
    SetCurrentItem(laminate);
    Create(IT_LAMLRSP);
    Handle responsePart = Create(IT_LAMLRSXX);
    Create(IT_LOADING);
    Handle loadPart = Create(IT_LOADPART);
    struct Case {
        int type;
        Handle parent;
        Handle below; // current at a type below the type until the creation, or null
    };
    // By now each parent in this table has at least one child, so the last child read further down
    // is not null.
    const Case cases[] = {
        {IT_LAMINATE, CurrentCase, layer}, {IT_LAYER, laminate, result},    {IT_LAYRES, layer, failure},
        {IT_LAYRESRF, result, nullptr},    {IT_LAMLRSP, laminate, responsePart}, {IT_LOADING, CurrentCase, loadPart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ItemTypes[c.type].name);
        for (bool reused : {false, true}) {
            SetCurrentItem(c.parent);
            if (reused) {
                // An item with other values whose block the pool gives back.
                Handle old = CreateStoreItem(c.type);
                // Overwrites doubles, ints and strings that belong to the type and have a place in
                // the item, so that values surviving in the block would differ from the template.
                for (int var = 0; var < BUILTIN_VAR_COUNT; ++var) {
                    if (GetVarDef(var)->ownerType != c.type || GetVarDef(var)->place < 0)
                        continue;
                    if (GetVarDef(var)->kind == SK_DOUBLE)
                        At<double>(old, var) = 1.25;
                    else if (GetVarDef(var)->kind == SK_INT)
                        At<int>(old, var) = 7;
                    else if (GetVarDef(var)->kind == SK_STRING)
                        SetText(old, var, "old text");
                }
                DeleteStoreItem(old);
                // Getting the same address back proves that the pool reuses the block. It is
                // deleted again at once, so that the creation under test receives that block too.
                ASSERT_EQ(CreateStoreItem(c.type), old) << "the pool serves the freed block";
                DeleteStoreItem(old);
                // The creations and deletions above changed the current items, so the parent is
                // selected again before the real creation.
                SetCurrentItem(c.parent);
            }
            // Puts the deeper item straight into its slot; without it there might be nothing for
            // the creation to clear, and the check for null would prove nothing.
            if (c.below != nullptr)
                SetCurrentItemRaw(c.below->type, c.below);
            // The last child and its serial are taken before the creation: the new item must
            // follow that child and carry a higher serial.
            const Handle last = LastChild(c.parent);
            const uint64_t lastSerial = GetItemSerial(last);
            Handle item = CreateStoreItem(c.type);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->parent, c.parent);
            EXPECT_EQ(LastChild(c.parent), item);
            EXPECT_EQ(item->previous, last);
            EXPECT_EQ(item->next, nullptr);
            EXPECT_EQ(item->firstChild, nullptr);
            EXPECT_EQ(item->flags, 0u);
            EXPECT_GT(GetItemSerial(item), lastSerial);
            EXPECT_EQ(GetCurrentItem(c.type), item);
            if (c.parent != CurrentCase) {
                EXPECT_EQ(GetCurrentItem(c.parent->type), c.parent);
            }
            if (c.below != nullptr) {
                EXPECT_EQ(GetCurrentItem(c.below->type), nullptr);
            }
            // The bytes after the header, the creation time (stamped) taken
            // from the template.
            const char* bytes = reinterpret_cast<const char*>(item);
            const char* templateBytes = reinterpret_cast<const char*>(ItemTypes[c.type].templateItem);
            // The values are copied out so that the creation time can be patched without touching
            // the item itself.
            std::vector<char> values(bytes + sizeof(Item), bytes + ItemTypes[c.type].itemSize);
            // A place counts bytes from the start of the item, while the copied values begin after
            // the header, hence the subtraction of sizeof(Item).
            for (int var = 0; var < BUILTIN_VAR_COUNT; ++var)
                if (GetVarDef(var)->ownerType == c.type && GetVarDef(var)->kind == SK_TIME)
                    memcpy(values.data() + GetVarDef(var)->place - sizeof(Item), templateBytes + GetVarDef(var)->place,
                           sizeof(int64_t));
            // Comparing raw bytes also catches leftovers in variables that the loop above did not
            // overwrite.
            EXPECT_EQ(memcmp(values.data(), templateBytes + sizeof(Item), values.size()), 0)
                << (reused ? "a reused block" : "a new block");
            // Takes the item out again, so the parent's children are the same for the next pass.
            DeleteStoreItem(item);
        }
    }
}

// What a run of creations leaves in a case, its items told apart only by
// their serials counted from the case's: the items of the case's tree in
// order (parent, type, serial), the items the run returned with their bytes
// after the header (creation times left out), the current item of every
// type, the serial a next item gets and the diagnostics.
struct ItemRecord {
    // Holds 0 for a child of the case itself as well as for an item without parent. The two still
    // differ in the whole state, since an unlinked item does not appear in the tree.
    uint64_t parent;
    int type;
    uint64_t serial;
    std::vector<char> values;
    // Compares the value bytes along with the links, which lets whole vectors of records be
    // checked with one EXPECT_EQ.
    bool operator==(const ItemRecord&) const = default;
};
struct CreationRunState {
    std::vector<ItemRecord> tree;
    std::vector<ItemRecord> made;
    // Indexed by type number; 0 means no current item.
    std::vector<uint64_t> current;
    uint64_t nextSerial;
    std::vector<std::string> diagnostics;
    bool operator==(const CreationRunState&) const = default;
};

CreationRunState StateAfterRun(Handle caseItem, const std::vector<Handle>& made)
{
    // Serials keep growing from one run to the next, so they are stored relative to the case. An
    // item whose serial is 5 above that of its case is recorded as 5 in either run, which makes
    // runs in two different cases comparable.
    const uint64_t base = GetItemSerial(caseItem);
    auto serial = [base](Handle item) { return item != nullptr ? GetItemSerial(item) - base : 0; };
    CreationRunState state;
    // The lambda receives itself as its first argument because it has no name to call itself by.
    // Each child is recorded before its own children, so the order of siblings and the nesting
    // both enter the comparison. The value bytes stay empty here, as they are compared for the
    // returned items.
    auto walk = [&](auto& self, Handle parent) -> void {
        for (Handle child = FirstChild(parent); child != nullptr; child = child->next) {
            state.tree.push_back({serial(parent), child->type, serial(child), {}});
            self(self, child);
        }
    };
    walk(walk, caseItem);
    for (Handle item : made) {
        // A creation that returned null keeps this record. Its type -1 cannot be mistaken for a
        // real item.
        ItemRecord record{0, -1, 0, {}};
        if (item != nullptr) {
            const char* bytes = reinterpret_cast<const char*>(item);
            record = {serial(item->parent), item->type, serial(item),
                      std::vector<char>(bytes + sizeof(Item), bytes + ItemTypes[item->type].itemSize)};
            // The two runs may fall into different seconds, so the creation time is zeroed before
            // the bytes are compared.
            for (int var = 0; var < BUILTIN_VAR_COUNT; ++var)
                if (GetVarDef(var)->ownerType == item->type && GetVarDef(var)->kind == SK_TIME)
                    memset(record.values.data() + GetVarDef(var)->place - sizeof(Item), 0, sizeof(int64_t));
        }
        state.made.push_back(record);
    }
    // The case slot is recorded as 0, so that the state holds the current items within the case
    // and not the case itself.
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type)
        state.current.push_back(type == IT_CASE ? 0 : serial(GetCurrentItem(type)));
    // The next serial is found by allocating a throwaway item and reading its serial. This uses
    // that serial up, so it comes after the tree, the returned items and the current items have
    // been recorded.
    Handle next = AllocItem(IT_GENERAL);
    state.nextSerial = serial(next);
    FreeItem(next);
    state.diagnostics = CapturedDiagnostics;
    return state;
}

// A run made by one CreateStoreItems call leaves what as many CreateStoreItem
// calls in a row leave: blocks from the pool, new ones or both, types whose
// current items below are cleared, no current parent, an unknown type.
TEST_F(ItemTest, CreatingARunOfItemsEqualsCreatingThemOneByOne)
{
    const struct {
        const char* name;
        int type;
        int pooled; // blocks of the type freed just before the run
        int count;
    } cases[] = {
        {"parts in new blocks", IT_LAMLRSXX, 0, 5},
        {"parts in pooled then new blocks", IT_LAMLRSXX, 2, 5},
        {"parts in pooled blocks", IT_LAMLRSXX, 6, 3},
        {"layers clearing their results", IT_LAYER, 1, 3},
        {"layers without laminate", IT_FLAYER, 0, 2},
        {"no run", IT_LAMLRSXX, 1, 0},
        {"unknown type", ITEM_TYPE_COUNT + 2, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Indexed by `together`: element 0 is the run made one by one, element 1 the run made by a
        // single call.
        CreationRunState states[2];
        std::vector<Handle> unlinked;
        for (bool together : {false, true}) {
            // Each pass builds the same tree in a case of its own, so both runs start from equal
            // relative serials and equal current items.
            Handle caseItem = CreateStoreItem(IT_CASE);
            Handle laminate = Create(IT_LAMINATE);
            Handle layer = Create(IT_LAYER);
            Create(IT_LAYRES);
            SetCurrentItem(laminate);
            Create(IT_LAMLRSP);
            Create(IT_LAMLRSXX);
            SetCurrentItem(layer);
            const bool parentless = c.type == IT_FLAYER;
            // With no current laminate the new layers find no parent, so both ways of creating
            // them must leave the items unlinked and report alike.
            if (parentless)
                ClearCurrentItem(IT_LAMINATE);
            std::vector<Handle> freed;
            // The items are all created before the first is deleted. Deleting each one at once
            // would hand the same block out again and leave a single block in the pool instead of
            // the number asked for.
            for (int k = 0; k < c.pooled; ++k)
                freed.push_back(CreateStoreItem(c.type));
            for (Handle item : freed)
                DeleteStoreItem(item);
            // Brings back the current layer and its result after the items above came and went, so
            // a run of layers has a current result to clear. The parentless case skips this, as
            // nothing may set a current laminate again there.
            if (!parentless) {
                SetCurrentItem(layer);
                SetCurrentItemRaw(IT_LAYRES, Children(layer)[0]);
            }
            // Drops reports from the setup, leaving those of the run itself to be compared.
            CapturedDiagnostics.clear();
            // For a count of 0 the vector is empty and its data() may be null, so the call must
            // not touch the array.
            std::vector<Handle> made(c.count);
            if (together)
                CreateStoreItems(c.type, c.count, made.data());
            else
                for (Handle& item : made)
                    item = CreateStoreItem(c.type);
            states[together] = StateAfterRun(caseItem, made);
            // Items without parent are not reached through a case and have to be freed here. That
            // waits until both passes are done, because blocks freed after the first would sit in
            // the pool and give the second a different start.
            for (Handle item : made)
                if (item != nullptr && item->parent == nullptr)
                    unlinked.push_back(item);
        }
        // The parts are compared one at a time, so a failure names the part that differs.
        EXPECT_EQ(states[1].tree, states[0].tree);
        EXPECT_EQ(states[1].made, states[0].made);
        EXPECT_EQ(states[1].current, states[0].current);
        EXPECT_EQ(states[1].nextSerial, states[0].nextSerial);
        EXPECT_EQ(states[1].diagnostics, states[0].diagnostics);
        for (Handle item : unlinked)
            FreeItem(item);
    }
}

// The template copy writes exactly the bytes asked for, whatever their
// count (below a piece, whole pieces, a partial last piece, every count of
// pieces the copy takes without its loop and with it) and alignment.
TEST(CopyItemBytesTest, CopiesExactlyTheBytesAskedFor)
{
    // Many sizes come in groups just below, at and just above a multiple of 32, where a copy in
    // pieces is most likely to write too little or too much.
    const size_t sizes[] = {0, 1, 31, 32, 33, 63, 64, 65, 255, 256, 257, 431, 432, 511, 512, 513,
                            543, 544, 545, 576, 800, 976, 1024, 1025, 1056, 1057, 1089, 2047};
    // Guard bytes around the copied range. With the largest target offset, 16, there are still 80
    // - 40 - 16 = 24 bytes behind the copy in which an overrun would show.
    constexpr size_t Margin = 40;
    for (size_t size : sizes)
        for (size_t fromOffset : {0, 1, 8})
            for (size_t toOffset : {0, 3, 16}) {
                SCOPED_TRACE(testing::Message() << size << " bytes, from +" << fromOffset << ", to +" << toOffset);
                std::vector<unsigned char> from(size + 2 * Margin), to(size + 2 * Margin, 0xA5);
                // Since 131 is odd, the pattern does not repeat within 256 bytes, so a copy
                // shifted by a few bytes gives wrong values and not equal ones by chance.
                for (size_t k = 0; k < from.size(); ++k)
                    from[k] = static_cast<unsigned char>(k * 131 + size + 7);
                const std::vector<unsigned char> before = to;
                void* const at = to.data() + Margin + toOffset;
                // The function returns its destination, as memcpy does.
                EXPECT_EQ(CopyItemBytes(at, from.data() + Margin + fromOffset, size), at);
                for (size_t k = 0; k < to.size(); ++k) {
                    const bool copied = k >= Margin + toOffset && k < Margin + toOffset + size;
                    // Maps a target position back to its source. With offsets +8 from and +3 to,
                    // target byte 43 is the first one copied and must equal source byte 48.
                    const unsigned char expected = copied ? from[k - toOffset + fromOffset] : before[k];
                    if (to[k] != expected) {
                        ADD_FAILURE() << "byte " << k << (copied ? " copied wrong" : " written outside");
                        // One wrong byte per combination is enough; a faulty copy would otherwise
                        // report each byte after it as well.
                        break;
                    }
                }
            }
}

// The copy into each of several items writes exactly the bytes asked for
// at the place asked for into every item given, for each count of pieces
// it holds at once and beyond, and leaves the items not given (null) alone.
TEST(CopyItemBytesTest, CopiesIntoEachItemExactlyTheBytesAskedFor)
{
    const size_t sizes[] = {0, 7, 32, 33, 64, 65, 96, 200, 256, 431, 432, 448, 449, 480, 481, 512, 976};
    // The largest copy ends at 53 + 976 = 1029, which leaves 171 bytes of each block to reveal an
    // overrun.
    constexpr size_t Block = 1200, Margin = 40;
    for (size_t size : sizes)
        for (size_t at : {size_t{48}, size_t{53}}) {
            SCOPED_TRACE(testing::Message() << size << " bytes at " << at);
            std::vector<unsigned char> from(size + Margin);
            for (size_t k = 0; k < from.size(); ++k)
                from[k] = static_cast<unsigned char>(k * 37 + size + 1);
            // Four blocks, the third not given.
            std::vector<std::vector<unsigned char>> blocks(4, std::vector<unsigned char>(Block, 0x5A));
            // The blocks are plain bytes and not real items, so the copy must go by the handles'
            // addresses alone and not read any item fields.
            const Handle items[4] = {reinterpret_cast<Handle>(blocks[0].data()),
                                     reinterpret_cast<Handle>(blocks[1].data()), nullptr,
                                     reinterpret_cast<Handle>(blocks[3].data())};
            // Starting three bytes into the source, together with the target places 48 and 53,
            // covers unaligned reads and writes.
            CopyItemBytesToEach(items, 4, at, from.data() + 3, size);
            for (size_t b = 0; b < blocks.size(); ++b)
                for (size_t k = 0; k < Block; ++k) {
                    // For the null entry no byte counts as copied, so the third block must keep
                    // its fill throughout.
                    const bool copied = items[b] != nullptr && k >= at && k < at + size;
                    if (blocks[b][k] != (copied ? from[k - at + 3] : 0x5A)) {
                        ADD_FAILURE() << "block " << b << ", byte " << k;
                        break;
                    }
                }
        }
}

TEST_F(ItemTest, CreatedObjectsAreStampedWithTheirCreationTime)
{
    int64_t before = time(nullptr);
    Handle ply = Create(IT_PLY);
    // The result is created right after its ply, so it must land under that ply and become current
    // without being given a parent.
    Handle result = Create(IT_PLYRES);
    EXPECT_GE(At<int64_t>(ply, VRP_Time), before);
    EXPECT_LE(At<int64_t>(ply, VRP_Time), time(nullptr));
    EXPECT_EQ(result->parent, ply);
    EXPECT_EQ(GetCurrentItem(IT_PLYRES), result);
}

TEST_F(ItemTest, AppendAndUnlinkKeepTheLinks)
{
    Handle laminate = Laminate({IT_FLAYER, IT_LAYER, IT_LAMRES});
    std::vector<Handle> children = Children(laminate);
    // Appending an item that is already a child is refused with -1 and must not disturb the order.
    EXPECT_EQ(AppendChildItem(laminate, children[1]), -1);
    EXPECT_EQ(Children(laminate), children);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAYER), 1);
    // Counting under a null parent gives 0, so callers need no check of their own.
    EXPECT_EQ(CountChildItemsOfType(nullptr, IT_LAYER), 0);

    UnlinkChildItem(children[1]); // a middle child keeps its next sibling
    EXPECT_EQ(children[1]->next, children[2]);
    EXPECT_EQ(children[1]->parent, nullptr);
    EXPECT_EQ(Children(laminate), (std::vector<Handle>{children[0], children[2]}));
    UnlinkChildItem(children[0]); // a first child loses it
    EXPECT_EQ(children[0]->next, nullptr);
    EXPECT_EQ(Children(laminate), std::vector<Handle>{children[2]});
    // Unlinking left this pointer aimed at a sibling that is still in the list. It is cleared by
    // hand before the item is appended, as the end of the list must have no next item.
    children[1]->next = nullptr;
    EXPECT_EQ(AppendChildItem(laminate, children[1]), 0);
    EXPECT_EQ(children[1]->parent, laminate);
    // This child is still unlinked, so freeing the laminate would not reach it.
    FreeItem(children[0]);
}

// An item goes in before a given child, or at the end without one; an item
// already among the children, or a `before` that is not one, changes nothing.
// Both ends stay known: the last child and every previous sibling.
TEST_F(ItemTest, InsertChildItemPlacesBeforeAChildOrAtTheEnd)
{
    Handle laminate = Laminate({IT_FLAYER, IT_LAYER});
    std::vector<Handle> before = Children(laminate);
    Handle first = AllocItem(IT_FLAYER);
    Handle middle = AllocItem(IT_FLAYER);
    Handle last = AllocItem(IT_FLAYER);
    // Inserting before the first child has to move the laminate's first-child link, while the null
    // case further down has to move its last-child link.
    EXPECT_EQ(InsertChildItem(laminate, first, before[0]), 0);
    EXPECT_EQ(InsertChildItem(laminate, middle, before[1]), 0);
    EXPECT_EQ(InsertChildItem(laminate, last, nullptr), 0);
    std::vector<Handle> expected = {first, before[0], middle, before[1], last};
    EXPECT_EQ(Children(laminate), expected);
    // Each refused call returns -1: an item that is already a child, a `before` that belongs
    // elsewhere, and a null parent.
    EXPECT_EQ(InsertChildItem(laminate, middle, nullptr), -1);
    Handle stranger = AllocItem(IT_FLAYER);
    Handle unlinked = AllocItem(IT_FLAYER);
    EXPECT_EQ(InsertChildItem(laminate, unlinked, stranger), -1);
    EXPECT_EQ(InsertChildItem(nullptr, unlinked, nullptr), -1);
    EXPECT_EQ(Children(laminate), expected);
    EXPECT_EQ(LastChild(laminate), last);
    // Walks the backward links as well, since a wrong `previous` would not show in the forward
    // order.
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(expected[k]->previous, k == 0 ? nullptr : expected[k - 1]) << k;
    // Removing both ends must hand the roles of first and last child to the neighbours and clear
    // the links that pointed at the removed items.
    UnlinkChildItem(last);
    UnlinkChildItem(first);
    EXPECT_EQ(LastChild(laminate), before[1]);
    EXPECT_EQ(before[0]->previous, nullptr);
    EXPECT_EQ(last->previous, nullptr);
    // These four are outside the tree by now and belong to the test; the middle item stays with
    // the laminate.
    FreeItem(first);
    FreeItem(last);
    FreeItem(stranger);
    FreeItem(unlinked);
}

TEST_F(ItemTest, InsertLayerItemCountsOnlyLayUpLayers)
{
    Handle laminate = Laminate({IT_LAYER, IT_FLAYER, IT_FLAYER});
    std::vector<Handle> before = Children(laminate);
    Handle first = AllocItem(IT_FLAYER);
    Handle second = AllocItem(IT_FLAYER);
    Handle last = AllocItem(IT_FLAYER);
    // The index counts IT_FLAYER children and skips others. Index 0 places the item before the
    // first such layer, behind the leading IT_LAYER. The layers are then first, before[1] and
    // before[2], so index 2 lands before before[2]. Index 9 is past the end and appends.
    InsertLayerItem(0, first);
    InsertLayerItem(2, second);
    InsertLayerItem(9, last);
    EXPECT_EQ(Children(laminate), (std::vector<Handle>{before[0], first, before[1], second, before[2], last}));
    for (Handle child : Children(laminate))
        EXPECT_EQ(child->parent, laminate);

    // Without a current laminate the call leaves the item unlinked, so it remains the caller's to
    // free.
    ClearCurrentItem(IT_LAMINATE);
    Handle orphan = AllocItem(IT_FLAYER);
    InsertLayerItem(0, orphan);
    EXPECT_EQ(orphan->parent, nullptr);
    FreeItem(orphan);
}

TEST_F(ItemTest, MovingTwoTypesAppendsTheFirstTypeFirst)
{
    Handle source = Laminate({IT_FLAYER, IT_LAYER, IT_FLAYER, IT_LAYER, IT_LAMRES}, "source");
    std::vector<Handle> s = Children(source);
    Handle target = Laminate({IT_LAMPREF}, "target");
    Handle kept = Children(target)[0];
    // The list of types ends with -1. Its order decides the result: both IT_LAYER children move
    // first, in their old order, then both IT_FLAYER children. What the target already held stays
    // in front, and types not listed stay in the source.
    const int types[] = {IT_LAYER, IT_FLAYER, -1};
    MoveChildItems(target, source, types);
    EXPECT_EQ(Children(target), (std::vector<Handle>{kept, s[1], s[3], s[0], s[2]}));
    EXPECT_EQ(Children(source), std::vector<Handle>{s[4]});
    for (Handle child : Children(target))
        EXPECT_EQ(child->parent, target);

    // Source and target may be the same item: the children of the listed type then go to the end,
    // here from first place to last.
    const int lamPrefs[] = {IT_LAMPREF, -1};
    MoveChildItems(target, target, lamPrefs);
    EXPECT_EQ(TypesOf(Children(target)), (std::vector<int>{IT_LAYER, IT_LAYER, IT_FLAYER, IT_FLAYER, IT_LAMPREF}));
    // Both laminates under the case match the type, but the target cannot become its own child. It
    // is passed over and the other laminate moves below it.
    const int laminates[] = {IT_LAMINATE, -1};
    MoveChildItems(target, CurrentCase, laminates); // the target's own subtree stays
    EXPECT_EQ(target->parent, CurrentCase);
    EXPECT_EQ(source->parent, target);
}

TEST_F(ItemTest, CopiesOwnTheirStorage)
{
    Handle laminate = Create(IT_LAMINATE, "Original", VRL_Name);
    Handle ply = Create(IT_PLY, "Ply", VRP_Name);
    // Fills one table each of strings, doubles, ints and handles, as each kind of element has to
    // be copied in its own way.
    SetStringArrayElem(1, Table(laminate, VRL_PlyNameList), "Ply");
    SetDoubleArrayElem(3, Table(laminate, VRL_TolMin), 0.25);
    SetIntArrayElem(0, Table(laminate, VRL_IntTbl), 7);
    SetHandleArrayElem(0, Table(laminate, VRL_PlyRefList), ply);
    At<int>(laminate, VRL_n) = 4;
    Handle layer = CreateStoreItem(IT_LAYER);
    ASSERT_EQ(layer->parent, laminate);

    Handle copy = CopyItem(laminate);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_EQ(copy->next, nullptr);
    EXPECT_STREQ(Text(copy, VRL_Name), "Original");
    EXPECT_NE(Text(copy, VRL_Name), Text(laminate, VRL_Name));
    // Equal contents at different addresses prove a deep copy. The capacity must match too, or the
    // copy's table would claim more or less room than the original.
    for (int var : {VRL_PlyNameList, VRL_TolMin, VRL_IntTbl, VRL_PlyRefList}) {
        EXPECT_EQ(ArraysEqual(Table(copy, var), Table(laminate, var)), 1) << GetVarName(var);
        EXPECT_NE(Table(copy, var)->data, Table(laminate, var)->data) << GetVarName(var);
        EXPECT_EQ(Table(copy, var)->capacity, Table(laminate, var)->capacity);
    }
    // The strings inside a table are duplicated as well, not just the array that points to them.
    EXPECT_NE(GetStringArrayElem(Table(copy, VRL_PlyNameList), 1),
              GetStringArrayElem(Table(laminate, VRL_PlyNameList), 1));
    // A handle in a table is a reference and is copied as it stands, so the copy still refers to
    // the original ply. Children, in contrast, are owned and copied, as the layer below shows.
    EXPECT_EQ(GetHandleArrayElem(Table(copy, VRL_PlyRefList), 0), ply);
    EXPECT_EQ(At<int>(copy, VRL_n), 4);
    ASSERT_EQ(TypesOf(Children(copy)), std::vector<int>{IT_LAYER});
    EXPECT_NE(Children(copy)[0], layer);
    EXPECT_EQ(Children(copy)[0]->parent, copy);

    // Freeing the copy must leave the original's strings and tables intact, and must not clear the
    // current layer, which belongs to the original.
    FreeItem(copy);
    EXPECT_STREQ(Text(laminate, VRL_Name), "Original");
    EXPECT_STREQ(GetStringArrayElem(Table(laminate, VRL_PlyNameList), 1), "Ply");
    EXPECT_EQ(GetDoubleArrayElem(Table(laminate, VRL_TolMin), 3), 0.25);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), layer);
    EXPECT_EQ(CopyItem(nullptr), nullptr);
}

// Freeing an item releases the buffer of a table wherever the table lies
// among the item's tables, the others holding none; the leak check of the
// sanitizer build reports a buffer left behind.
// A laminate has many tables, a load response part four and a laminate
// failure result one: freeing reads the buffer pointers of many by runs and
// those of a few at their places, and must release each buffer either way
// (the leak check at exit tells).
TEST_F(ItemTest, FreeingAnItemReleasesTheBufferOfEachOfItsTables)
{
    const struct {
        int type;
        int tables;
    } cases[] = {{IT_LAMINATE, 5}, {IT_LAMLRSXX, 4}, {IT_LAMRESRF, 1}};
    for (const auto& c : cases) {
        // Holds the numbers of the variables whose storage has to be released with an item; those
        // that are not tables are passed over below.
        const Array* owned = ItemTypes[c.type].varsToFree;
        int tables = 0;
        for (int i = 0; i < owned->count; ++i) {
            const int var = GetIntArrayElem(owned, i);
            const int kind = GetVarStorageKind(var);
            if (kind != SK_DBL_TBL && kind != SK_HND_TBL && kind != SK_INT_TBL && kind != SK_LONG_TBL &&
                kind != SK_STR_TBL)
                continue;
            ++tables;
            Handle item = AllocItem(c.type);
            Array* table = Table(item, var);
            ASSERT_EQ(table->data, nullptr) << GetVarName(var);
            // The buffer is set by hand so that exactly one table of the item holds storage in
            // each round. A table missed by FreeItem then cannot hide behind another.
            table->data = calloc(2, sizeof(double)); // room for two elements of any kind
            table->capacity = 2;
            table->count = 1;
            // The string lives on the heap too, so releasing a string table means releasing its
            // elements before the array. The second slot is zero from calloc and lies outside the
            // count of 1.
            if (kind == SK_STR_TBL)
                static_cast<char**>(table->data)[0] = strdup("text");
            FreeItem(item);
        }
        // The counts make sure that items with many and with few tables are both really covered.
        // For the laminate a minimum is enough, so it may gain tables.
        if (c.type == IT_LAMINATE)
            EXPECT_GE(tables, c.tables) << ItemTypes[c.type].name;
        else
            EXPECT_EQ(tables, c.tables) << ItemTypes[c.type].name;
    }
}

TEST_F(ItemTest, ACopiedCaseKeepsItsOwnCurrentItems)
{
    Handle source = CreateStoreItem(IT_CASE);
    Handle laminate = Create(IT_LAMINATE, "L", VRL_Name);
    Handle ply = Create(IT_PLY, "P", VRP_Name);
    Handle copy = CopyItem(source);
    ASSERT_NE(copy, nullptr);
    // A copied case is not listed until it is put there; the source remains the only entry.
    EXPECT_EQ(ListedCases(), std::vector<Handle>{source});
    std::vector<Handle> children = Children(copy);
    ASSERT_EQ(TypesOf(children), (std::vector<int>{IT_GENERAL, IT_LAMINATE, IT_PLY}));
    // The copied list must point at the children of the copy. Handles taken over unchanged would
    // lead into the source case and leave its items current in both.
    const Array* list = Table(copy, VRC_CurrentItemList);
    EXPECT_EQ(GetHandleArrayElem(list, IT_GENERAL), children[0]);
    EXPECT_EQ(GetHandleArrayElem(list, IT_LAMINATE), children[1]);
    EXPECT_EQ(GetHandleArrayElem(list, IT_PLY), children[2]);
    // GetCurrentItem answers for whichever case is current, so the copy is selected for the
    // lookup. The source is selected again before the copy is freed, or CurrentCase would point at
    // a freed item.
    CurrentCase = copy;
    EXPECT_STREQ(Text(GetCurrentItem(IT_LAMINATE), VRL_Name), "L");
    EXPECT_NE(GetCurrentItem(IT_LAMINATE), laminate);
    CurrentCase = source;
    FreeItem(copy);
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply);
}

TEST_F(ItemTest, CopyingAndDeletingAPlateTakesItsStiffenerAlong)
{
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "deleted");
        CreateStoreItem(IT_CASE);
        Handle section = Create(IT_CROSSEC, "Section S", VRCS_Name);
        Handle plate = Create(IT_PLATE, "P1", VRT_Name);
        // The plate refers to its cross section by name, not by handle. A copied plate therefore
        // needs a section under a name of its own.
        SetText(plate, VRT_Stiffener, "Section S");

        // Copying the plate at once adds a renamed copy of its section to the current case, while
        // the plate copy itself stays unlinked. The original plate and section keep their names.
        Handle copy = CopyItem(plate);
        ASSERT_NE(copy, nullptr);
        std::vector<Handle> children = Children(CurrentCase);
        ASSERT_EQ(TypesOf(children), (std::vector<int>{IT_GENERAL, IT_CROSSEC, IT_PLATE, IT_CROSSEC}));
        Handle sectionCopy = children[3];
        EXPECT_NE(sectionCopy, section);
        EXPECT_STREQ(Text(sectionCopy, VRCS_Name), "Stiffener for plate P1");
        EXPECT_STREQ(Text(copy, VRT_Stiffener), "Stiffener for plate P1");
        EXPECT_STREQ(Text(plate, VRT_Stiffener), "Section S");
        EXPECT_STREQ(Text(section, VRCS_Name), "Section S");

        AppendChildItem(CurrentCase, copy);
        // With this global set, deleting the plate spares its section. It is switched back before
        // the checks, so a failure cannot carry it into other tests.
        KeepPlateCrossSections = keep;
        DeleteStoreItem(copy);
        KeepPlateCrossSections = false;
        // In both passes the original section and plate survive; the copied section is left only
        // when the flag was set.
        std::vector<Handle> expected = {children[0], section, plate};
        if (keep)
            expected.push_back(sectionCopy);
        EXPECT_EQ(Children(CurrentCase), expected);
    }
}

TEST_F(ItemTest, DeletingTheCurrentLaminateClearsItsSubtreeCurrents)
{
    Handle laminate = Create(IT_LAMINATE);
    Handle layer = Create(IT_LAYER);
    Handle layerResult = Create(IT_LAYRES);
    Handle lamResult = Create(IT_LAMRES);
    ASSERT_EQ(layerResult->parent, layer);
    ASSERT_EQ(GetCurrentItem(IT_LAYRES), layerResult);
    ASSERT_EQ(GetCurrentItem(IT_LAMRES), lamResult);
    // Lies outside the laminate's subtree, so it must still be current after the deletion.
    Handle ply = Create(IT_PLY);
    DeleteStoreItem(laminate);
    for (int type : {IT_LAMINATE, IT_LAYER, IT_LAYRES, IT_LAMRES})
        EXPECT_EQ(GetCurrentItem(type), nullptr) << ItemTypes[type].name;
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply);
    EXPECT_EQ(TypesOf(Children(CurrentCase)), (std::vector<int>{IT_GENERAL, IT_PLY}));
}

TEST_F(ItemTest, DeletingAnotherLaminateClearsOnlyCurrentItemsInsideIt)
{
    Handle first = Create(IT_LAMINATE);
    Handle layer = Create(IT_LAYER);
    Handle second = Create(IT_LAMINATE);
    // Makes a layer of the first laminate current while the second laminate stays current.
    // Deleting the first must then clear the layer, which would otherwise be a dangling handle,
    // and leave the second laminate selected.
    SetCurrentItemOnly(layer);
    ASSERT_EQ(GetCurrentItem(IT_LAMINATE), second);
    ASSERT_EQ(GetCurrentItem(IT_LAYER), layer);
    DeleteStoreItem(first);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), second);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), nullptr);
}

TEST_F(ItemTest, FreeingAnItemOfAnotherCaseClearsThatCasesCurrentItem)
{
    Handle owner = CreateStoreItem(IT_CASE);
    Handle laminate = Create(IT_LAMINATE);
    Handle ply = Create(IT_PLY);
    Handle other = CreateStoreItem(IT_CASE);
    ASSERT_EQ(CurrentCase, other);
    // Removes the items in two ways while another case is current. The ply has lost its parent by
    // the time it is freed, so its case can no longer be reached through that link, yet the slot
    // in the owner's list must end up null.
    DeleteStoreItem(laminate);
    UnlinkChildItem(ply);
    FreeItem(ply);
    CurrentCase = owner;
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), nullptr);
    EXPECT_EQ(GetCurrentItem(IT_PLY), nullptr);
    EXPECT_EQ(TypesOf(Children(owner)), std::vector<int>{IT_GENERAL});
}

TEST_F(ItemTest, DeleteChildItemsReachesEveryPathBelowTheItem)
{
    Handle laminate = Create(IT_LAMINATE);
    // Each round gives the laminate one layer with two results, the first of them with a child of
    // its own. The laminate is selected again so that the second layer becomes a sibling of the
    // first.
    for (int i = 0; i < 2; ++i) {
        SetCurrentItem(laminate);
        Create(IT_LAYER);
        Create(IT_LAYRES);
        Create(IT_LAYRESXX);
        SetCurrentItem(GetCurrentItem(IT_LAYER));
        Create(IT_LAYRES);
    }
    SetCurrentItem(laminate);
    Create(IT_LAMRES);
    // The results lie one level below the laminate's children, so the deletion has to descend into
    // both layers and go on past the first match in each. The layers and the laminate's own result
    // stay.
    DeleteChildItems(laminate, IT_LAYRES);
    std::vector<Handle> children = Children(laminate);
    EXPECT_EQ(TypesOf(children), (std::vector<int>{IT_LAYER, IT_LAYER, IT_LAMRES}));
    for (Handle child : children)
        EXPECT_TRUE(Children(child).empty());
    EXPECT_EQ(GetCurrentItem(IT_LAYRES), nullptr);
    // A type of -1 stands for children of whatever type.
    DeleteChildItems(laminate, -1);
    EXPECT_TRUE(Children(laminate).empty());
}

TEST_F(ItemTest, DeleteStoreItemsOfTypeEmptiesTheCurrentParent)
{
    for (int i = 0; i < 3; ++i)
        Create(IT_LAMINATE);
    Create(IT_PLY);
    DeleteStoreItemsOfType(IT_LAMINATE);
    EXPECT_EQ(TypesOf(Children(CurrentCase)), (std::vector<int>{IT_GENERAL, IT_PLY}));
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), nullptr);

    // The starting case is not in the list, yet it is current when the cases are deleted. Both the
    // list and CurrentCase must be null afterwards.
    Handle startup = CurrentCase;
    CreateStoreItem(IT_CASE);
    CreateStoreItem(IT_CASE);
    CurrentCase = startup;
    DeleteStoreItemsOfType(IT_CASE);
    EXPECT_EQ(CaseList, nullptr);
    EXPECT_EQ(CurrentCase, nullptr);
}

TEST_F(ItemTest, AnItemOfAnUnknownTypeIsNotDeleted)
{
    Handle ply = Create(IT_PLY);
    // The type is damaged on purpose. It is restored after the report, before the item is used as
    // a ply again.
    ply->type = 500;
    DeleteStoreItem(ply);
    EXPECT_TRUE(Captured("Internal error (invalid item type 500)"));
    ply->type = IT_PLY;
    EXPECT_EQ(Children(CurrentCase).back(), ply);
}

TEST_F(ItemTest, SpecificationsDeleteTheirResultImport)
{
    struct Case {
        int specType, nameVar, timeVar, specName;
    } cases[] = {
        {IT_CYL_SPEC, VRYS_ResultName, VRYS_ResultTime, VRYS_Name},
        {IT_PANEL_SPEC, VRPS_ResultName, VRPS_ResultTime, VRPS_Name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ItemTypes[c.specType].name);
        CreateStoreItem(IT_CASE);
        Handle older = Create(IT_FEIMPORT, "R1", VRIM_Name);
        Handle newer = Create(IT_FEIMPORT, "R1", VRIM_Name);
        Handle other = Create(IT_FEIMPORT, "R2", VRIM_Name);
        // The import is found by name and time together. The first has the right name but time
        // 100, the third the right time but another name, so only the second, "R1" at 200, may go
        // with the specification.
        At<int64_t>(older, VRIM_Time) = 100;
        At<int64_t>(newer, VRIM_Time) = 200;
        At<int64_t>(other, VRIM_Time) = 200;
        Handle spec = Create(c.specType, "S", c.specName);
        SetText(spec, c.nameVar, "R1");
        At<int64_t>(spec, c.timeVar) = 200;
        DeleteStoreItem(spec);
        std::vector<Handle> expected = {Children(CurrentCase)[0], older, other};
        EXPECT_EQ(Children(CurrentCase), expected);
    }
}

TEST_F(ItemTest, ReplaceItemTakesTheOldPlace)
{
    Handle first = Create(IT_PLY, "first", VRP_Name);
    Handle old = Create(IT_PLY, "old", VRP_Name);
    Handle last = Create(IT_PLY, "last", VRP_Name);
    Handle replacement = CopyItem(old);
    SetText(replacement, VRP_Name, "new");
    // The old item is made current to show that its slot is cleared: the replacement takes its
    // place among the children but does not become current.
    SetCurrentItem(old);
    EXPECT_EQ(ReplaceItem(replacement, old), 1);
    std::vector<Handle> children = Children(CurrentCase);
    EXPECT_EQ(children, (std::vector<Handle>{children[0], first, replacement, last}));
    EXPECT_EQ(replacement->parent, CurrentCase);
    EXPECT_EQ(GetCurrentItem(IT_PLY), nullptr);

    Handle appended = AllocItem(IT_PLY);
    // With no old item the new one is appended. Repeating the call with an item already in place
    // also returns 1 and adds nothing, so the plies stay at four: first, replacement, last and
    // appended.
    EXPECT_EQ(ReplaceItem(appended, nullptr), 1);
    EXPECT_EQ(Children(CurrentCase).back(), appended);
    EXPECT_EQ(ReplaceItem(appended, nullptr), 1);
    EXPECT_EQ(CountChildItemsOfType(CurrentCase, IT_PLY), 4);
}

TEST_F(ItemTest, ReplaceItemLeavesAnOldItemOutsideTheCurrentParentAlone)
{
    Handle owner = CreateStoreItem(IT_CASE);
    Handle old = Create(IT_PLY, "old", VRP_Name);
    CreateStoreItem(IT_CASE);
    Handle replacement = AllocItem(IT_PLY);
    // The old ply belongs to a case that is not current. The call still returns 1 but neither
    // links the replacement nor frees the old item, so a return of 1 does not prove that a
    // replacement took place.
    EXPECT_EQ(ReplaceItem(replacement, old), 1);
    EXPECT_EQ(replacement->parent, nullptr);
    EXPECT_EQ(Children(owner).back(), old);
    EXPECT_STREQ(Text(old, VRP_Name), "old");
    FreeItem(replacement);
}

TEST_F(ItemTest, ReplacingACaseKeepsItsPlaceInTheList)
{
    Handle first = CreateStoreItem(IT_CASE);
    Handle second = CreateStoreItem(IT_CASE);
    Handle replacement = CopyItem(first);
    // The second case is current at this point, since creating a case selects it. Replacing the
    // first still makes the replacement current, unlike a ply, whose slot is left empty.
    EXPECT_EQ(ReplaceItem(replacement, first), 1);
    EXPECT_EQ(ListedCases(), (std::vector<Handle>{replacement, second}));
    EXPECT_EQ(CurrentCase, replacement);
    // The current options item must be the replacement's own child, not the one of the case it
    // replaced.
    EXPECT_EQ(GetCurrentItem(IT_GENERAL), Children(replacement)[0]);
}

} // namespace
