// Long random sequences of item operations (create, copy, delete, replace,
// move, make current, change owned values) with a fixed seed; after every step
// the trees of all cases must be well linked, no current item may point at a
// freed item, and copies must own their storage.
#include "store_fixture.h"

#include "store/store_internal.h"

#include <algorithm>
#include <random>
#include <set>
#include <sstream>

namespace {

// Types the sequences create, each under the current item of its parent type.
constexpr int kTypes[] = {IT_PLY,   IT_PLYRES,  IT_LAMINATE, IT_FLAYER,  IT_LAYER,   IT_LAYRES,   IT_LAYRESXX,
                          IT_LAMRES, IT_LOADING, IT_LOADPART, IT_PLATE,   IT_CROSSEC, IT_FEIMPORT, IT_CYL_SPEC};

// Drives the store with weighted random operations. Run draws an operation number, Apply carries
// it out on items picked from the tracked cases, and CheckInvariants then walks those same cases.
// The cases vector is the root of everything the class can see, so an item left outside these
// trees must be freed by the operation that made it, and a replaced case must be swapped in the
// vector too.
class RandomOps {
public:
    explicit RandomOps(unsigned seed) : random(seed)
    {
        // The case current at construction is saved first, because creating a case makes the new
        // one current. The store must therefore be initialized before; afterwards three cases are
        // tracked and the last one is current.
        cases.push_back(CurrentCase);
        cases.push_back(CreateStoreItem(IT_CASE));
        cases.push_back(CreateStoreItem(IT_CASE));
    }

    void Run(int steps)
    {
        for (int step = 0; step < steps; ++step) {
            // Weights of the operations of Apply, in its order; large trees
            // only shrink.
            static const std::vector<double> weights = {8, 5, 2, 2, 30, 14, 10, 8, 5, 5, 4, 6, 1};
            // The weights add up to 100, so each reads as a percentage: index 4, creation, gets
            // 30. The list needs one entry for each operation number, 0 to 12, where 12 reaches
            // the default branch of Apply.
            std::vector<double> now = weights;
            // Above 300 items the weights from index 3 on become zero, which leaves the three
            // deletions with 8, 5 and 2, so a plain delete is then drawn in 8 of 15 steps.
            if (Items().size() > 300)
                std::fill(now.begin() + 3, now.end(), 0.0);
            int operation = std::discrete_distribution<int>(now.begin(), now.end())(random);
            SCOPED_TRACE("step " + std::to_string(step) + ", operation " + std::to_string(operation));
            Apply(operation);
            CheckInvariants();
            // An ASSERT in Apply or CheckInvariants returns from that function alone, so the
            // failure has to be asked for here; going on would work on trees already known to be
            // broken.
            if (::testing::Test::HasFailure())
                return;
        }
    }

private:
    // One generator feeds every choice, so adding, removing or reordering a draw changes all later
    // steps of a seed. The standard fixes the generator's numbers but not those of the
    // distributions, so a failing step number may differ between standard libraries.
    std::mt19937 random;
    std::vector<Handle> cases;
    // Counts the calls of Scribble, so that each call writes a text no earlier call of this run
    // has written.
    int names = 0;

    // Gives 0 to n - 1, both included. n must be at least 1, which is why callers test for an
    // empty list first.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    // Every item below the tracked cases, cases excluded, in tree order.
    std::vector<Handle> Items() const
    {
        std::vector<Handle> items;
        for (Handle caseItem : cases)
            Collect(caseItem, &items);
        return items;
    }
    static void Collect(Handle item, std::vector<Handle>* items)
    {
        // The item is listed before its subtree is entered, so parents come before their children.
        // The result is a snapshot: handles in it can dangle after the next deletion, and callers
        // collect anew for each pick.
        for (Handle child = FirstChild(item); child != nullptr; child = child->next) {
            items->push_back(child);
            Collect(child, items);
        }
    }

    Handle AnyItem()
    {
        std::vector<Handle> items = Items();
        return items.empty() ? nullptr : items[Pick(static_cast<int>(items.size()))];
    }

    Handle AnyItemOf(int type)
    {
        std::vector<Handle> items;
        for (Handle item : Items())
            if (item->type == type)
                items.push_back(item);
        return items.empty() ? nullptr : items[Pick(static_cast<int>(items.size()))];
    }

    // The type's variable list is read up to its closing -1; the result is empty if the type has
    // no variable of that storage kind.
    std::vector<int> VarsOfKind(int type, int kind) const
    {
        std::vector<int> vars;
        for (int i = 0; GetIntArrayElem(ItemTypes[type].varList, i) != -1; ++i) {
            int var = GetIntArrayElem(ItemTypes[type].varList, i);
            if (GetVarStorageKind(var) == kind)
                vars.push_back(var);
        }
        return vars;
    }

    // Writes a few owned values (texts and tables) into the item.
    void Scribble(Handle item)
    {
        std::string text = "v" + std::to_string(names++);
        // At most one variable of each kind is written per call, and kinds the type lacks are
        // skipped.
        for (int kind : {SK_STRING, SK_DBL_TBL, SK_INT_TBL, SK_STR_TBL, SK_HND_TBL}) {
            std::vector<int> vars = VarsOfKind(item->type, kind);
            if (vars.empty())
                continue;
            int var = vars[Pick(static_cast<int>(vars.size()))];
            // Positions run from 0 to 79 regardless of the table's present length, so writes also
            // land beyond its end and make it grow. Position 7 stores 3.5 in a double table and 7
            // in an int table.
            int position = Pick(80);
            switch (kind) {
            case SK_STRING: SetText(item, var, text.c_str()); break;
            case SK_DBL_TBL: SetDoubleArrayElem(position, Table(item, var), position * 0.5); break;
            case SK_INT_TBL: SetIntArrayElem(position, Table(item, var), position); break;
            case SK_STR_TBL: SetStringArrayElem(position, Table(item, var), text.c_str()); break;
            default: SetHandleArrayElem(position, Table(item, var), AnyItem()); break;
            }
        }
    }

    // Makes the item's parent current, so that the operations that work under
    // the current parent item find the item there.
    void MakeParentCurrent(Handle item)
    {
        MakeCaseCurrent(item);
        // For an item directly below a case, making the case current is already enough. The item
        // must be linked, since its parent is read without a test.
        if (item->parent->type != IT_CASE)
            SetCurrentItemOnly(item->parent);
    }

    // Makes the case that holds the item current.
    static void MakeCaseCurrent(Handle item)
    {
        // The walk starts at the item itself, so a case may be passed too. With no case above the
        // item, CurrentCase stays as it is.
        for (Handle up = item; up != nullptr; up = up->parent)
            if (up->type == IT_CASE)
                CurrentCase = up;
    }

    void Apply(int operation)
    {
        switch (operation) {
        case 0: { // delete an item
            if (Handle item = AnyItem(); item != nullptr && item->type != IT_GENERAL)
                DeleteStoreItem(item);
            break;
        }
        case 1: // delete a type below an item
            // One time in four the type is -1, which deletes the children of every type.
            if (Handle item = AnyItem(); item != nullptr)
                DeleteChildItems(item, Pick(4) == 0 ? -1 : kTypes[Pick(std::size(kTypes))]);
            break;
        case 2: // delete every item of a type under its current parent
            DeleteStoreItemsOfType(kTypes[Pick(std::size(kTypes))]);
            break;
        case 3: // switch cases
            SetCurrentItem(cases[Pick(static_cast<int>(cases.size()))]);
            break;
        case 4: { // create
            int type = kTypes[Pick(std::size(kTypes))];
            Handle item = CreateStoreItem(type);
            ASSERT_NE(item, nullptr);
            Scribble(item);
            // Done after Scribble, which might otherwise overwrite the name. The item then carries
            // the name and time of an import that exists at this moment.
            if (item->type == IT_CYL_SPEC) {
                if (Handle import = AnyItemOf(IT_FEIMPORT); import != nullptr) {
                    SetText(item, VRYS_ResultName, Text(import, VRIM_Name));
                    At<int64_t>(item, VRYS_ResultTime) = At<int64_t>(import, VRIM_Time);
                }
            }
            if (item->type == IT_PLATE) {
                if (Handle section = AnyItemOf(IT_CROSSEC); section != nullptr)
                    SetText(item, VRT_Stiffener, Text(section, VRCS_Name));
            }
            // Without a current item of its parent type, the new item is linked nowhere. No walk
            // from the cases would reach it, so it is deleted at once.
            if (item->parent == nullptr)
                DeleteStoreItem(item);
            break;
        }
        case 5: { // make current
            Handle item = AnyItem();
            if (item == nullptr)
                break;
            // The item may lie in a case other than the current one, so that case is switched to
            // before either setter runs.
            MakeCaseCurrent(item);
            if (Pick(2) == 0)
                SetCurrentItem(item);
            else
                SetCurrentItemOnly(item);
            break;
        }
        case 6: { // copy, check, and either link the copy or free it
            Handle item = AnyItem();
            if (item == nullptr || item->type == IT_GENERAL)
                break;
            std::string before = Fingerprint(item);
            Handle copy = CopyItem(item);
            ASSERT_NE(copy, nullptr);
            ExpectDeepCopy(item, copy);
            if (Pick(2) == 0) {
                AppendChildItem(item->parent, copy);
            } else {
                // Taking the fingerprint again after the copy is freed shows whether the free
                // touched storage that the source still uses.
                FreeItem(copy);
                EXPECT_EQ(Fingerprint(item), before);
            }
            break;
        }
        case 7: { // replace by a changed copy
            Handle item = AnyItem();
            if (item == nullptr || item->type == IT_GENERAL)
                break;
            Handle copy = CopyItem(item);
            Scribble(copy);
            // In one of four rounds the current items are left as they happen to be, so that
            // replacing is also tried where the item's parent may not be the current one.
            bool underCurrentParent = Pick(4) != 0;
            if (underCurrentParent)
                MakeParentCurrent(item);
            Handle parent = item->parent;
            // Worked out before the call, since the item is not to be used after it. If its parent
            // is the current one for its type, the copy must take its place; if not, the copy
            // stays unlinked and still belongs to this test, which frees it.
            bool found = CurrentParentOf(item->type) == parent;
            ReplaceItem(copy, item);
            if (found) {
                EXPECT_EQ(copy->parent, parent);
            } else {
                EXPECT_EQ(copy->parent, nullptr);
                FreeItem(copy);
            }
            break;
        }
        case 8: { // move children between two items of one type
            int type = Pick(2) == 0 ? IT_LAMINATE : IT_LAYER;
            Handle target = AnyItemOf(type);
            // Both picks draw from the same list, so target and source can be one and the same
            // item; the move has to cope with that as well.
            Handle source = AnyItemOf(type);
            if (target == nullptr || source == nullptr)
                break;
            const int types[] = {kTypes[Pick(std::size(kTypes))], kTypes[Pick(std::size(kTypes))], -1};
            MoveChildItems(target, source, types);
            break;
        }
        case 9: { // insert a lay-up layer
            Handle laminate = AnyItemOf(IT_LAMINATE);
            if (laminate == nullptr)
                break;
            MakeParentCurrent(laminate);
            SetCurrentItemOnly(laminate);
            Handle layer = AllocItem(IT_FLAYER);
            // The index runs from 0 to 4 and may exceed the number of layers present; the layer
            // must end up below the laminate even then.
            InsertLayerItem(Pick(5), layer);
            EXPECT_EQ(layer->parent, laminate);
            break;
        }
        case 10: { // unlink and append elsewhere
            Handle item = AnyItem();
            if (item == nullptr || item->type == IT_GENERAL)
                break;
            // The target is a case whatever the item's type, and often not the case it came from.
            // Items can thus sit under parents they would not be created under, and a current-item
            // entry may point into another case's tree.
            Handle target = cases[Pick(static_cast<int>(cases.size()))];
            UnlinkChildItem(item);
            // The item goes to the end of the new chain, so it must not carry a link to its former
            // next sibling.
            item->next = nullptr;
            ASSERT_EQ(AppendChildItem(target, item), 0);
            break;
        }
        case 11: // change owned values
            if (Handle item = AnyItem(); item != nullptr)
                Scribble(item);
            break;
        default: { // replace a whole case by its copy
            int index = Pick(static_cast<int>(cases.size()));
            Handle copy = CopyItem(cases[index]);
            ASSERT_NE(copy, nullptr);
            ExpectDeepCopy(cases[index], copy);
            ReplaceItem(copy, cases[index]);
            // The tracked handle must follow the replacement before the invariants are checked, as
            // they are walked from this vector. The copy is expected to be current even if the
            // replaced case was not.
            cases[index] = copy;
            EXPECT_EQ(CurrentCase, copy);
            break;
        }
        }
    }

    // The item's type and owned values, and those of its subtree; handles and
    // the copied current-item lists are left out.
    static std::string Fingerprint(Handle item)
    {
        std::ostringstream out;
        out << ItemTypes[item->type].name << "{";
        const Array* owned = ItemTypes[item->type].varsToFree;
        // Each owned variable is taken to be either a text or a table. A table gives its kind, its
        // count and its entries, so two ints 4 and 5 end in "2:4,5,;". A handle table contributes
        // its kind and count alone, because handles may differ between equal trees.
        for (int i = 0; i < owned->count; ++i) {
            int var = GetIntArrayElem(owned, i);
            out << GetVarName(var) << "=";
            if (GetVarStorageKind(var) == SK_STRING) {
                out << (Text(item, var) != nullptr ? Text(item, var) : "null");
            } else {
                const Array* table = Table(item, var);
                out << table->kind << ":" << table->count << ":";
                for (int k = 0; k < table->count; ++k) {
                    switch (table->kind) {
                    case SK_DBL_TBL: out << GetDoubleArrayElem(table, k) << ","; break;
                    case SK_INT_TBL: out << GetIntArrayElem(table, k) << ","; break;
                    case SK_STR_TBL: {
                        const char* text = GetStringArrayElem(table, k);
                        out << (text != nullptr ? text : "null") << ",";
                        break;
                    }
                    default: break;
                    }
                }
            }
            out << ";";
        }
        for (Handle child = FirstChild(item); child != nullptr; child = child->next)
            out << Fingerprint(child);
        out << "}";
        return out.str();
    }

    // A copy holds the same values as its source but none of its storage.
    static void ExpectDeepCopy(Handle source, Handle copy)
    {
        ASSERT_EQ(copy->type, source->type);
        // A plate is exempt from the comparison of values when it is the item compared; the
        // storage and child checks below still apply to it.
        if (source->type != IT_PLATE) {
            EXPECT_EQ(Fingerprint(copy), Fingerprint(source));
        }
        const Array* owned = ItemTypes[source->type].varsToFree;
        for (int i = 0; i < owned->count; ++i) {
            int var = GetIntArrayElem(owned, i);
            if (GetVarStorageKind(var) == SK_STRING) {
                if (Text(source, var) != nullptr) {
                    EXPECT_NE(Text(copy, var), Text(source, var));
                }
                continue;
            }
            const Array* from = Table(source, var);
            const Array* to = Table(copy, var);
            // Tables without data may both hold null, so the pointers are compared only when the
            // source has storage.
            if (from->data != nullptr) {
                EXPECT_NE(to->data, from->data);
            }
            // The strings of a table are allocations of their own: separate table storage could
            // still share them, so each non-null entry is compared by address.
            for (int k = 0; from->kind == SK_STR_TBL && k < from->count; ++k) {
                if (GetStringArrayElem(from, k) != nullptr) {
                    EXPECT_NE(GetStringArrayElem(to, k), GetStringArrayElem(from, k));
                }
            }
        }
        std::vector<Handle> sourceChildren = Children(source);
        std::vector<Handle> copyChildren = Children(copy);
        // Stops here on unequal counts, since the loop indexes both lists with the same k.
        ASSERT_EQ(copyChildren.size(), sourceChildren.size());
        for (size_t k = 0; k < copyChildren.size(); ++k) {
            EXPECT_EQ(copyChildren[k]->parent, copy);
            ExpectDeepCopy(sourceChildren[k], copyChildren[k]);
        }
    }

    void CheckInvariants()
    {
        // Collects every item reachable from the cases. It must be complete before the current
        // items are checked, since these may lie in any of the trees.
        std::set<Handle> live(cases.begin(), cases.end());
        for (Handle caseItem : cases) {
            EXPECT_EQ(caseItem->parent, nullptr);
            std::vector<Handle> stack = {caseItem};
            while (!stack.empty()) {
                Handle item = stack.back();
                stack.pop_back();
                ASSERT_GE(item->type, 0);
                ASSERT_LT(item->type, ITEM_TYPE_COUNT);
                Handle previous = nullptr;
                for (Handle child = FirstChild(item); child != nullptr; previous = child, child = child->next) {
                    ASSERT_EQ(child->parent, item) << ItemTypes[child->type].name;
                    ASSERT_EQ(child->previous, previous) << ItemTypes[child->type].name;
                    // An item linked in two places, or a chain that runs in a circle, fails here
                    // and ends the walk, which might otherwise not stop.
                    ASSERT_TRUE(live.insert(child).second) << "item reached twice";
                    stack.push_back(child);
                }
                // After the loop, previous is the last child seen, or null for an item without
                // children, and the stored last child must agree in both cases.
                ASSERT_EQ(LastChild(item), previous) << ItemTypes[item->type].name;
            }
        }
        EXPECT_TRUE(CurrentCase == nullptr || live.count(CurrentCase));
        std::set<Handle> listed;
        // Checked in one direction: each listed case must be a tracked one, but a tracked case
        // missing from the list is not reported.
        for (Handle listedCase = CaseList; listedCase != nullptr; listedCase = listedCase->next) {
            EXPECT_TRUE(live.count(listedCase));
            ASSERT_TRUE(listed.insert(listedCase).second) << "case listed twice";
        }
        for (Handle caseItem : cases) {
            const Array* list = Table(caseItem, VRC_CurrentItemList);
            // The list is indexed by item type, so an entry must be null or a live item whose type
            // equals its index.
            for (int type = 0; type < list->count; ++type) {
                Handle current = GetHandleArrayElem(list, type);
                EXPECT_TRUE(current == nullptr || live.count(current)) << "dangling current " << ItemTypes[type].name;
                if (current != nullptr) {
                    EXPECT_EQ(current->type, type);
                }
            }
        }
    }
};

using RandomOpsTest = StoreTest;

TEST_F(RandomOpsTest, TreesStayWellLinkedUnderRandomOperations)
{
    // Three seeds of 1500 steps each, every one on a fresh store. A failure ends the test at once,
    // so no later seed starts from a damaged store.
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomOps(seed).Run(1500);
        if (HasFailure())
            return;
        FreeStore();
        // Also runs after the last seed, so the test ends with an initialized store, as each round
        // began.
        ASSERT_EQ(InitStore(), 0);
    }
}

} // namespace
