// The modification times that marking an item changed renews: those of the
// item and of the current items of its ancestor types, each in its own time
// variable, and no other item's.
#include "store_fixture.h"

#include "casefile/casefile.h"

#include <ctime>
#include <vector>

namespace {

using ChangeStampsTest = StoreTest;

// The time variable of the item's own type, or NO_IDENT_VAR.
int TimeVarOf(Handle item)
{
    const ObjectIdentity* identity = FindObjectIdentity(item->type);
    if (identity == nullptr || identity->timeVar == NO_IDENT_VAR || GetVarDef(identity->timeVar)->ownerType != item->type)
        return NO_IDENT_VAR;
    return identity->timeVar;
}

// Makes an item of the type current below current items of its ancestor
// types (made where there are none), with a sibling of its type that is not
// current; gives the chain from the item up, and the sibling.
struct Chain {
    std::vector<Handle> items;
    Handle sibling = nullptr;
};

Chain MakeChain(int type)
{
    std::vector<int> types;
    for (int at = type; at > 0 && at != IT_CASE; at = ItemTypes[at].parentType)
        types.insert(types.begin(), at);
    Chain chain;
    for (int at : types)
        if (at == type || GetCurrentItem(at) == nullptr)
            SetCurrentItem(CreateStoreItem(at));
    Handle item = GetCurrentItem(type);
    chain.sibling = CreateStoreItem(type);
    SetCurrentItem(item);
    for (int at = type; at > 0; at = ItemTypes[at].parentType)
        chain.items.push_back(GetCurrentItem(at));
    return chain;
}

TEST_F(ChangeStampsTest, AChangeStampsTheItemAndTheCurrentItemsOfItsAncestorTypesOnly)
{
    struct Row {
        int type;
        int stamped; // items of the chain with a time variable
    };
    const Row rows[] = {
        {IT_LOADPART, 2}, // loading, case
        {IT_LOADING, 2},  // loading, case
        {IT_LAYER, 2},    // laminate, case
        {IT_LAMINATE, 2}, // laminate, case
        {IT_PLY, 2},      // ply, case
        {IT_BEAM, 2},     // beam, case
        {IT_CROSSEC, 2},  // cross-section, case
    };
    // Twice, the second time in a store built again.
    for (int round = 0; round < 2; ++round) {
        for (const Row& row : rows) {
            const Chain chain = MakeChain(row.type);
            ASSERT_FALSE(chain.items.empty()) << ItemTypes[row.type].name;
            ASSERT_EQ(chain.items.front()->type, row.type);
            ASSERT_EQ(chain.items.back(), CurrentCase);
            std::vector<Handle> all = chain.items;
            all.push_back(chain.sibling);
            for (Handle item : all)
                if (TimeVarOf(item) != NO_IDENT_VAR)
                    SetItemTimeVar(TimeVarOf(item), item, 1);
            SetItemIntVar(VRC_Modified, 0, CurrentCase);

            const int64_t before = time(nullptr);
            MarkItemChanged(row.type);
            const int64_t after = time(nullptr);

            int stamped = 0;
            for (Handle item : chain.items) {
                if (TimeVarOf(item) == NO_IDENT_VAR)
                    continue;
                ++stamped;
                const int64_t stamp = GetItemTimeVar(TimeVarOf(item), item);
                EXPECT_GE(stamp, before) << ItemTypes[row.type].name << ", " << ItemTypes[item->type].name;
                EXPECT_LE(stamp, after) << ItemTypes[row.type].name << ", " << ItemTypes[item->type].name;
            }
            EXPECT_EQ(stamped, row.stamped) << ItemTypes[row.type].name;
            if (TimeVarOf(chain.sibling) != NO_IDENT_VAR) {
                EXPECT_EQ(GetItemTimeVar(TimeVarOf(chain.sibling), chain.sibling), 1) << ItemTypes[row.type].name;
            }
            EXPECT_EQ(GetItemIntVar(CurrentCase, VRC_Modified), 1) << ItemTypes[row.type].name;
        }
        TearDown();
        SetUp();
    }
}

} // namespace
