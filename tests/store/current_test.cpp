// Cases and current items: which item of a type is current, how making an item
// current forgets the current items below it, the parent of strength items and
// the reports of the current-item lookup.
#include "store_fixture.h"

namespace {

using CurrentTest = StoreTest;

TEST_F(CurrentTest, TheStartupCaseIsCurrentButNotListed)
{
    EXPECT_NE(GetCurrentItem(IT_CASE), nullptr);
    EXPECT_EQ(CaseList, nullptr);
    // The startup case comes with a current options item as its first child, although the case
    // itself is not in CaseList.
    EXPECT_EQ(GetCurrentItem(IT_GENERAL), FirstChild(CurrentCase));
}

TEST_F(CurrentTest, SettingTheCurrentLaminateAgainStillClearsBelowIt)
{
    Handle laminate = Create(IT_LAMINATE);
    Handle layer = Create(IT_LAYER);
    Handle result = Create(IT_LAYRES);
    // Clears the layer and result just created. They are brought back further down with
    // SetCurrentItemOnly, which clears nothing, so that all four types below the laminate are
    // current together before the call under test.
    SetCurrentItem(laminate);
    Handle layUp = Create(IT_FLAYER);
    SetCurrentItem(laminate);
    Handle lamResult = Create(IT_LAMRES);
    SetCurrentItemOnly(layer);
    SetCurrentItemOnly(result);
    SetCurrentItemOnly(layUp);
    // Guards the starting point: if the laminate result had been lost on the way, the final check
    // for null would prove nothing about it.
    ASSERT_EQ(GetCurrentItem(IT_LAMRES), lamResult);

    // The laminate is current already, so this fails if SetCurrentItem returns early for an item
    // that does not change.
    SetCurrentItem(laminate);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
    for (int type : {IT_LAYER, IT_LAYRES, IT_FLAYER, IT_LAMRES})
        EXPECT_EQ(GetCurrentItem(type), nullptr) << ItemTypes[type].name;
}

TEST_F(CurrentTest, SetCurrentItemOnlyKeepsTheCurrentItemsBelow)
{
    Create(IT_LAMINATE);
    Handle layer = Create(IT_LAYER);
    Handle other = Create(IT_LAMINATE);
    SetCurrentItemOnly(layer);
    // The first laminate was not kept in a variable; the layer's parent leads back to it.
    Handle first = layer->parent;
    SetCurrentItemOnly(first);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), layer);
    // Leaves a current layer whose parent is not the current laminate. Code that uses both current
    // items after SetCurrentItemOnly cannot assume that one lies in the other.
    SetCurrentItemOnly(other);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), other);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), layer);
}

// The parent type of strength items is a field in the shared ItemTypes table, so making one item
// current changes where later strength items are created.
TEST_F(CurrentTest, StrengthItemsFollowTheLastFibreMatrixOrPly)
{
    Handle ply = Create(IT_PLY);
    EXPECT_EQ(ItemTypes[IT_STRESS].parentType, IT_PLY);
    Handle fibre = Create(IT_FIBER);
    EXPECT_EQ(ItemTypes[IT_STRESS].parentType, IT_PLY); // SetCurrentItem of a fibre leaves it
    // Empties the slot first, so that the next call really changes the current fibre. The ply
    // further down shows that making an already current item current leaves the parent type alone.
    ClearCurrentItem(IT_FIBER);
    SetCurrentItemOnly(fibre);
    EXPECT_EQ(ItemTypes[IT_STRESS].parentType, IT_FIBER);
    Handle strength = Create(IT_STRESS);
    // The parent is chosen at creation from the parent type in force at that moment, here
    // IT_FIBER.
    EXPECT_EQ(strength->parent, fibre);
    Handle matrix = Create(IT_MATRIX);
    ClearCurrentItem(IT_MATRIX);
    SetCurrentItemOnly(matrix);
    EXPECT_EQ(ItemTypes[IT_STRESS].parentType, IT_MATRIX);
    SetCurrentItem(ply); // already current: the parent stays
    EXPECT_EQ(ItemTypes[IT_STRESS].parentType, IT_MATRIX);
    ClearCurrentItem(IT_PLY);
    SetCurrentItem(ply);
    EXPECT_EQ(ItemTypes[IT_STRESS].parentType, IT_PLY);
    FreeStore();
    EXPECT_EQ(ItemTypes[IT_STRESS].parentType, 0);
    // Builds a store again, so the test ends with one as it began.
    ASSERT_EQ(InitStore(), 0);
}

TEST_F(CurrentTest, EveryCaseRemembersItsOwnCurrentItems)
{
    Handle first = CreateStoreItem(IT_CASE);
    Handle ply = Create(IT_PLY);
    Handle second = CreateStoreItem(IT_CASE);
    // Current items are kept in a list inside each case. The new case starts with an empty ply
    // slot although the first case still has its ply.
    EXPECT_EQ(GetCurrentItem(IT_PLY), nullptr);
    Handle otherPly = Create(IT_PLY);
    SetCurrentItem(first);
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply);
    SetCurrentItem(second);
    EXPECT_EQ(GetCurrentItem(IT_PLY), otherPly);
    // For IT_CASE the raw setter changes CurrentCase itself, and with it the list that later
    // lookups read.
    SetCurrentItemRaw(IT_CASE, first);
    EXPECT_EQ(CurrentCase, first);
}

TEST_F(CurrentTest, AFreedItemLeavesNoReferenceInAnySlotOfAnyCase)
{
    const Handle cases[] = {CreateStoreItem(IT_CASE), CreateStoreItem(IT_CASE)};
    // The slots need not match the item's type: the raw setter puts the ply into each of them, ten
    // references over the two cases. IT_RLINK lies beyond the initial end of a list, so the grown
    // part is covered as well.
    const int slots[] = {IT_FIBER, IT_PLY, IT_LAMINATE, IT_LAMRES, IT_RLINK};
    const Handle ply = AllocItem(IT_PLY);
    for (Handle caseItem : cases) {
        SetCurrentItemRaw(IT_CASE, caseItem);
        for (int type : slots)
            SetCurrentItemRaw(type, ply);
    }
    // From here on the ply handle dangles. The checks below compare slots with null and do not
    // touch the item.
    FreeItem(ply);
    for (Handle caseItem : cases) {
        SetCurrentItemRaw(IT_CASE, caseItem);
        for (int type : slots)
            EXPECT_EQ(GetCurrentItem(type), nullptr) << ItemTypes[type].name;
    }
}

// Every way an item reaches an element of a current-item list, at its own
// type number or elsewhere, in the current case or another: freeing the item
// clears that element.
TEST_F(CurrentTest, AFreedItemLeavesNoReferenceHoweverItWasListed)
{
    struct Way {
        const char* name;
        int element; // where the ply sits afterwards
        // The actions capture nothing, so they convert to plain function pointers.
        void (*list)(Handle caseItem, Handle ply);
    };
    const Way ways[] = {
        {"made current", IT_PLY, [](Handle, Handle ply) { SetCurrentItem(ply); }},
        {"table accessor", IT_FIBER,
         [](Handle caseItem, Handle ply) { SetItemHandleTblVar(VRC_CurrentItemList, IT_FIBER, caseItem, ply); }},
        {"array element", IT_LAMRES,
         [](Handle caseItem, Handle ply) { SetHandleArrayElem(IT_LAMRES, Table(caseItem, VRC_CurrentItemList), ply); }},
        {"moved down by a deletion", IT_PLY - 1,
         [](Handle caseItem, Handle ply) {
             // Deleting the element at IT_PLY - 2 moves the later ones down by one, so the ply
             // goes from IT_PLY to IT_PLY - 1. A search at its own type number alone would miss it
             // there.
             SetCurrentItem(ply);
             DeleteItemTblVar(VRC_CurrentItemList, caseItem, IT_PLY - 2);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const Handle cases[] = {CreateStoreItem(IT_CASE), CreateStoreItem(IT_CASE)};
        Handle ply = Create(IT_PLY);
        for (Handle caseItem : cases) {
            SetCurrentItemRaw(IT_CASE, caseItem);
            way.list(caseItem, ply);
            // Makes sure the ply really sits in the expected element; without this the check after
            // the deletion could pass for nothing.
            ASSERT_EQ(GetHandleArrayElem(Table(caseItem, VRC_CurrentItemList), way.element), ply);
        }
        DeleteStoreItem(ply);
        for (Handle caseItem : cases) {
            const Array* list = Table(caseItem, VRC_CurrentItemList);
            // Scans the whole list and not just the expected element. The freed handle is compared
            // as an address and never followed.
            for (int type = 0; type < list->count; ++type)
                EXPECT_NE(GetHandleArrayElem(list, type), ply) << ItemTypes[type].name;
        }
        DeleteStoreItemsOfType(IT_CASE);
    }
}

TEST_F(CurrentTest, FreeingAnItemOfACopiedCaseClearsItInTheCopy)
{
    Handle original = CreateStoreItem(IT_CASE);
    Handle ply = Create(IT_PLY);
    // Gives the original two references to one ply, so that the copy has two slots to translate to
    // the copied ply.
    SetCurrentItemRaw(IT_FIBER, ply);
    Handle copy = CopyItem(original);
    ASSERT_NE(copy, nullptr);
    Handle plyCopy = GetHandleArrayElem(Table(copy, VRC_CurrentItemList), IT_FIBER);
    ASSERT_NE(plyCopy, nullptr);
    ASSERT_NE(plyCopy, ply);
    ASSERT_EQ(GetHandleArrayElem(Table(copy, VRC_CurrentItemList), IT_PLY), plyCopy);
    // Both slots of the copy must be emptied while the original keeps its own ply: the copied list
    // refers to the copied items and is cleared independently.
    DeleteStoreItem(plyCopy);
    EXPECT_EQ(GetHandleArrayElem(Table(copy, VRC_CurrentItemList), IT_FIBER), nullptr);
    EXPECT_EQ(GetHandleArrayElem(Table(copy, VRC_CurrentItemList), IT_PLY), nullptr);
    EXPECT_EQ(GetHandleArrayElem(Table(original, VRC_CurrentItemList), IT_FIBER), ply);
    FreeItem(copy);
}

TEST_F(CurrentTest, LookupsWithoutCaseOrBeyondTheListAreReported)
{
    Handle newCase = CreateStoreItem(IT_CASE);
    const Array* list = Table(newCase, VRC_CurrentItemList);
    ASSERT_EQ(list->count, 40);
    ASSERT_EQ(list->capacity, 40);
    CapturedDiagnostics.clear();
    EXPECT_EQ(GetCurrentItem(IT_RLINK), nullptr);
    // The list has 40 elements, so 39 is its last index, and IT_RLINK is 106. Comparing the whole
    // vector also proves that the lookup reports exactly once.
    EXPECT_EQ(CapturedDiagnostics,
              std::vector<std::string>{"Table VRC_CurrentItemList index out of range (39/39): 106"});
    // Storing null past the end does not grow the list, since an absent element already reads as
    // null.
    SetCurrentItemRaw(IT_RLINK, nullptr);
    EXPECT_EQ(list->count, 40);
    Handle item = AllocItem(IT_RLINK);
    SetCurrentItemRaw(IT_RLINK, item);
    // Storing an item at index 106 grows the list to 106 + 1 = 107 elements.
    EXPECT_EQ(list->count, 107);
    EXPECT_EQ(GetCurrentItem(IT_RLINK), item);
    FreeItem(item);
    EXPECT_EQ(GetCurrentItem(IT_RLINK), nullptr);

    CurrentCase = nullptr;
    CapturedDiagnostics.clear();
    EXPECT_EQ(GetCurrentItem(IT_PLY), nullptr);
    EXPECT_EQ(CapturedDiagnostics, std::vector<std::string>{"GetItemHandleTblVar: VRC_CurrentItemList uninitialized"});
    // Without a current case there is no list to write to, so the setter must leave everything as
    // it is. The handle passed is just some item that is not null.
    SetCurrentItemRaw(IT_PLY, newCase);
    SetCurrentItem(nullptr);
    SetCurrentItemOnly(nullptr);
    EXPECT_EQ(CurrentCase, nullptr);
}

TEST_F(CurrentTest, ClearingTreesAndSubtrees)
{
    Handle laminate = Create(IT_LAMINATE);
    Handle layer = Create(IT_LAYER);
    Handle result = Create(IT_LAYRES);
    Handle ply = Create(IT_PLY);

    // Clears the types below the laminate but keeps the laminate; ClearCurrentItemTree further
    // down clears the given type too.
    ClearCurrentOfChildTypes(IT_LAMINATE);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), nullptr);
    EXPECT_EQ(GetCurrentItem(IT_LAYRES), nullptr);

    SetCurrentItemOnly(layer);
    SetCurrentItemOnly(result);
    ClearCurrentItemTree(IT_LAMINATE);
    for (int type : {IT_LAMINATE, IT_LAYER, IT_LAYRES})
        EXPECT_EQ(GetCurrentItem(type), nullptr) << ItemTypes[type].name;
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply);

    // Only the current items that lie in the subtree go.
    Handle other = Create(IT_LAMINATE);
    // The layer and result belong to the first laminate while the other one is current, so
    // clearing by type and clearing by ancestry give different outcomes here.
    SetCurrentItemOnly(layer);
    SetCurrentItemOnly(result);
    ClearCurrentInSubtree(laminate);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), other);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), nullptr);
    EXPECT_EQ(GetCurrentItem(IT_LAYRES), nullptr);
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply);
    // For the case type this clears CurrentCase itself.
    ClearCurrentItem(IT_CASE);
    EXPECT_EQ(CurrentCase, nullptr);
}

} // namespace

namespace {

// What making an item current may change: the current case, the count and
// elements of its current-item list, and the parent type of strength items.
struct CurrentState {
    Handle currentCase = nullptr;
    int count = 0;
    std::vector<Handle> elements;
    int stressParent = 0;

    bool operator==(const CurrentState&) const = default;
};

// Takes the case as an argument because CurrentCase may be null when the state is recorded. The
// loop runs to the capacity and not the count, so a handle left behind the end of the list shows
// up as a difference.
CurrentState TakeCurrentState(Handle caseItem)
{
    const Array* list = Table(caseItem, VRC_CurrentItemList);
    CurrentState state{CurrentCase, list->count, {}, ItemTypes[IT_STRESS].parentType};
    for (int i = 0; i < list->capacity; ++i)
        state.elements.push_back(static_cast<Handle*>(list->data)[i]);
    return state;
}

void PutCurrentState(Handle caseItem, const CurrentState& state)
{
    Array* list = Table(caseItem, VRC_CurrentItemList);
    // The list may have grown since the state was taken; slots beyond the saved elements become
    // null. The array is written directly, so no setter can change the strength parent or clear
    // other slots on the way.
    for (int i = 0; i < list->capacity; ++i)
        static_cast<Handle*>(list->data)[i] = i < static_cast<int>(state.elements.size()) ? state.elements[i] : nullptr;
    list->count = state.count;
    CurrentCase = state.currentCase;
    ItemTypes[IT_STRESS].parentType = state.stressParent;
}

// Leaves the first `count` elements of the case's list, as in a list that
// has not grown to every type yet.
void CutCurrentList(Handle caseItem, int count)
{
    // With count IT_PLY the list ends just before the ply's slot; with IT_PLY + 1 the ply is its
    // last element and later types are missing. The capacity stays, and the slots cut off are
    // emptied so that growing again finds no old handles.
    Array* list = Table(caseItem, VRC_CurrentItemList);
    for (int i = count; i < list->capacity; ++i)
        static_cast<Handle*>(list->data)[i] = nullptr;
    list->count = count;
}

} // namespace

// SetCurrentItem takes a short way for most items; each call below leaves the
// same current items, list and strength parent as the full way from the same
// state.
TEST_F(CurrentTest, TheShortWayOfSetCurrentItemLeavesWhatTheFullWayLeaves)
{
    Handle caseItem = CurrentCase;
    Handle ply = Create(IT_PLY);
    Handle fibre = Create(IT_FIBER);
    Handle laminate = Create(IT_LAMINATE);
    Handle layer = Create(IT_LAYER);
    Handle layerResult = Create(IT_LAYRES);
    Handle layerResponse = Create(IT_LAYRESXX);
    Handle layerFailure = Create(IT_LAYRESRF);
    Handle otherCase = CreateStoreItem(IT_CASE);
    // Creating the other case made it current, so the first one is restored before the rows run.
    SetCurrentItem(caseItem);
    struct Row {
        const char* label;
        Handle item;
        int listCount = 0;        // the list cut to this many elements; 0 leaves it
        bool itemCurrent = true;  // the item current before the call
        bool withoutCase = false; // no current case
        int stressParent = IT_FIBER; // the parent type of the strength items after the call
    };
    // Of the rows with a ply, only the one already current keeps IT_FIBER as strength parent. In
    // the others the call cannot find the ply in its slot, be it empty, past the end or without a
    // case, and the parent type becomes IT_PLY.
    const Row rows[] = {
        {"a layer result", layerResult},
        {"a laminate", laminate},
        {"a type without descendants", layerResponse},
        {"a ply already current", ply},
        {"a ply not yet current", ply, 0, false, false, IT_PLY},
        {"a ply past the list's end", ply, IT_PLY, false, false, IT_PLY},
        {"a ply's descendants past the list's end", ply, IT_PLY + 1, false, false, IT_PLY},
        {"a ply without current case", ply, 0, false, true, IT_PLY},
        {"a layer not yet current", layer, 0, false},
        {"a case", otherCase},
        {"a null item", nullptr},
        {"descendants past the list's end", laminate, IT_LAMINATE + 1},
        {"the type past the list's end", layerFailure, IT_LAYRESRF},
        {"no current case", laminate, 0, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Every item current, the strength items under the fibre.
        for (Handle item : {ply, laminate, layer, layerResult, layerResponse, layerFailure, fibre})
            SetCurrentItemRaw(item->type, item == row.item && !row.itemCurrent ? nullptr : item);
        // Set by hand after the loop, so each row starts from the same parent type whatever the
        // raw setters did to it.
        ItemTypes[IT_STRESS].parentType = IT_FIBER;
        // The cut must follow the filling, because setting an item past the end would grow the
        // list again. Removing the current case comes last, as the raw setter needs it.
        if (row.listCount > 0)
            CutCurrentList(caseItem, row.listCount);
        if (row.withoutCase)
            CurrentCase = nullptr;
        const CurrentState before = TakeCurrentState(caseItem);
        SetCurrentItem(row.item);
        const CurrentState shortWay = TakeCurrentState(caseItem);
        EXPECT_EQ(shortWay.stressParent, row.stressParent);
        // Rewinds to the recorded state, so that SetCurrentItemChecked, the full way, starts
        // exactly where the short way did.
        PutCurrentState(caseItem, before);
        SetCurrentItemChecked(row.item);
        EXPECT_EQ(TakeCurrentState(caseItem), shortWay);
        // Some rows leave another case or none current, and the next round fills the list of the
        // current case.
        CurrentCase = caseItem;
    }
}
