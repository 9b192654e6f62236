// The finders by name, name and time, double and int value, among the items
// under the current parent or the children of an item; the stable sort of
// items by a variable, the default sort and the sort of a selection list.
#include "store_fixture.h"

#include "analysis/analysis.h"
#include "gui/gui.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using FindersTest = StoreTest;

// The names of the children of the current case, in order ("<type>" for items
// of another type than the one named).
std::vector<std::string> ChildNames(Handle parent, int type, int nameVar)
{
    // Non-matching children stay in the list as markers, so one comparison checks both the order
    // of the named type and the places of the rest. A ply without a name gives "(null)", because a
    // null text cannot be put into a std::string.
    std::vector<std::string> names;
    for (Handle child : Children(parent)) {
        if (child->type != type)
            names.push_back(std::string("<") + ItemTypes[child->type].name + ">");
        else
            names.push_back(Text(child, nameVar) != nullptr ? Text(child, nameVar) : "(null)");
    }
    return names;
}

TEST_F(FindersTest, NameSearchIsExactAndTakesTheFirstInListOrder)
{
    // The unnamed ply stands between the two equal names, so each search that fails below has to
    // pass a null text on its way through the list.
    Handle carbon = Create(IT_PLY, "Carbon", VRP_Name);
    Handle unnamed = Create(IT_PLY);
    Handle second = Create(IT_PLY, "Carbon", VRP_Name);
    Create(IT_PLY, "glass", VRP_Name);
    ASSERT_EQ(Text(unnamed, VRP_Name), nullptr);

    EXPECT_EQ(FindItemByName("Carbon", VRP_Name, IT_PLY), carbon);
    EXPECT_EQ(FindItemByTypeName(IT_PLY, "Carbon"), carbon);
    EXPECT_EQ(FindItemByName("carbon", VRP_Name, IT_PLY), nullptr);
    EXPECT_EQ(FindItemByName("Glass", VRP_Name, IT_PLY), nullptr);
    EXPECT_EQ(FindItemByName("Carbo", VRP_Name, IT_PLY), nullptr);
    // The unnamed ply has a null name too, yet searching for null must not return it.
    EXPECT_EQ(FindItemByName(nullptr, VRP_Name, IT_PLY), nullptr);
    // The fall-back text of a foreign variable must not pass for a name.
    EXPECT_EQ(FindItemByName(NullText, VRL_Name, IT_PLY), nullptr);
    EXPECT_EQ(FindItemByTypeName(IT_LAYER, "Carbon"), nullptr);
    EXPECT_NE(second, carbon);

    // The plies stay where they are; only the current case changes. The same call therefore gives
    // null under the new, empty case and the first ply again once the startup case is current.
    Handle startup = CurrentCase;
    CreateStoreItem(IT_CASE); // a new current case without plies
    EXPECT_EQ(FindItemByName("Carbon", VRP_Name, IT_PLY), nullptr);
    SetCurrentItemOnly(startup);
    EXPECT_EQ(FindItemByName("Carbon", VRP_Name, IT_PLY), carbon);
}

TEST_F(FindersTest, NameAndTimeMustBothMatchAndCasesAreSearchedInTheList)
{
    Handle older = Create(IT_PLY, "Carbon", VRP_Name);
    Handle newer = Create(IT_PLY, "Carbon", VRP_Name);
    // The names are equal, so the time alone decides. A search by name only would return the older
    // ply for 2000; 1500 lies between the two stamps and must not be rounded to either.
    At<int64_t>(older, VRP_Time) = 1000;
    At<int64_t>(newer, VRP_Time) = 2000;
    EXPECT_EQ(FindItemByNameAndTime(IT_PLY, "Carbon", 2000), newer);
    EXPECT_EQ(FindItemByNameAndTime(IT_PLY, "Carbon", 1000), older);
    EXPECT_EQ(FindItemByNameAndTime(IT_PLY, "Carbon", 1500), nullptr);
    EXPECT_EQ(FindItemByNameAndTime(IT_PLY, "carbon", 1000), nullptr);
    EXPECT_EQ(FindItemByNameAndTime(IT_PLY, nullptr, 1000), nullptr);
    EXPECT_EQ(FindItemByNameAndTime(IT_PLYENVIRON, "Nominal", 0), nullptr); // no time variable

    // Creating the second case makes it the current one. Both are still found by their times, so
    // cases are looked up in the case list and not under a current parent.
    Handle first = CreateStoreItem(IT_CASE);
    Handle second = CreateStoreItem(IT_CASE);
    SetText(first, VRC_Name, "study");
    SetText(second, VRC_Name, "study");
    At<int64_t>(first, VRC_Time) = 5;
    At<int64_t>(second, VRC_Time) = 7;
    EXPECT_EQ(FindItemByNameAndTime(IT_CASE, "study", 7), second);
    EXPECT_EQ(FindItemByNameAndTime(IT_CASE, "study", 5), first);
}

TEST_F(FindersTest, DoubleSearchUsesAnAbsoluteToleranceOf1em15)
{
    // The laminate is made first so that there is a current one when the laminate results are
    // created and searched.
    Create(IT_LAMINATE, "L", VRL_Name);
    struct Case {
        double stored;
        double searched;
        bool found;
    };
    // The differences lie on both sides of the limit: 4e-16 is found, 2e-15 is not. One step of a
    // double at 90 is about 1.4e-14, so even the neighbouring value fails. The row with -270 shows
    // that angles are compared as plain numbers: adding 360 would give 90, but no such reduction
    // takes place.
    const Case cases[] = {
        {0.5, 0.5, true},
        {0.5 + 1e-16, 0.5, true},
        {0.5 - 4e-16, 0.5, true},
        {0.5 + 1e-14, 0.5, false},
        {0.5 - 2e-15, 0.5, false},
        {5e-16, 0.0, true},
        {-9e-16, 0.0, true},
        {2e-15, 0.0, false},
        // The tolerance is absolute: at 90 it is below one unit of the last place.
        {std::nextafter(90.0, 100.0), 90.0, false},
        {-270.0, 90.0, false},
    };
    // Each result is deleted before the next is created, so there is one candidate per row.
    // Otherwise the result holding 0.5 from the first row would be returned for the later searches
    // for 0.5, and the handle comparison would judge the wrong item.
    for (const Case& c : cases) {
        Handle result = Create(IT_LAMRES);
        At<double>(result, VRL_theta) = c.stored;
        EXPECT_EQ(FindItemByDoubleVar(c.searched, VRL_theta, IT_LAMRES) == result, c.found)
            << "stored " << c.stored << " searched " << c.searched;
        DeleteStoreItem(result);
    }
    // With two equal values the earlier item in list order wins, as in the search by name.
    Handle a = Create(IT_LAMRES);
    Handle b = Create(IT_LAMRES);
    At<double>(a, VRL_theta) = 45.0;
    At<double>(b, VRL_theta) = 45.0;
    EXPECT_EQ(FindItemByDoubleVar(45.0, VRL_theta, IT_LAMRES), a);
    EXPECT_EQ(FindItemByDoubleVar(45.0, VRP_t, IT_LAMRES), nullptr); // not a variable of the type
}

TEST_F(FindersTest, IntSearchAndTheSearchesAmongAGivenItemsChildren)
{
    Handle homogeneous = Create(IT_PLY, "H", VRP_Name);
    Handle reinforced = Create(IT_PLY, "R", VRP_Name);
    At<int>(homogeneous, VRP_Physical) = 3;
    At<int>(reinforced, VRP_Physical) = 4;
    EXPECT_EQ(FindItemByIntVar(4, IT_PLY, VRP_Physical), reinforced);
    EXPECT_EQ(FindItemByIntVar(6, IT_PLY, VRP_Physical), nullptr);

    // Two laminates with layers; the second one is current, the first is searched.
    Handle first = Create(IT_LAMINATE, "first", VRL_Name);
    // Indices stored in the layers start at 1, the array at 0: the layer with index 2 is
    // firstLayers[1].
    Handle firstLayers[3];
    for (int i = 0; i < 3; ++i) {
        firstLayers[i] = Create(IT_LAYER);
        At<int>(firstLayers[i], VRY_Index) = i + 1;
    }
    // Both laminates now own a layer with index 2. If the child search ignored its parent argument
    // and used the current laminate, it would return secondLayer and the test would fail.
    Handle second = Create(IT_LAMINATE, "second", VRL_Name);
    Handle secondLayer = Create(IT_LAYER);
    At<int>(secondLayer, VRY_Index) = 2;
    ASSERT_EQ(GetCurrentItem(IT_LAMINATE), second);
    EXPECT_EQ(FindChildItemByIntVar(first, VRY_Index, IT_LAYER, 2), firstLayers[1]);
    EXPECT_EQ(FindItemByIntVar(2, IT_LAYER, VRY_Index), secondLayer);
    EXPECT_EQ(FindChildItemByIntVar(first, VRY_Index, IT_LAYER, 9), nullptr);
    // A null parent gives null and does not fall back to the current laminate, which does have a
    // layer with index 2.
    EXPECT_EQ(FindChildItemByIntVar(nullptr, VRY_Index, IT_LAYER, 2), nullptr);

    // The current ply decides which ply receives the new environment, so it is set before each
    // creation. During the searches the reinforced ply is current: "Nominal" must come from the
    // ply passed in, and "Hot/wet", which belongs to the current ply, must not be found.
    SetCurrentItem(homogeneous);
    Handle nominal = Create(IT_PLYENVIRON, "Nominal", VRPV_Name);
    SetCurrentItem(reinforced);
    Create(IT_PLYENVIRON, "Hot/wet", VRPV_Name);
    EXPECT_EQ(FindChildItemByName(homogeneous, IT_PLYENVIRON, VRPV_Name, "Nominal"), nominal);
    EXPECT_EQ(FindChildItemByName(homogeneous, IT_PLYENVIRON, VRPV_Name, "Hot/wet"), nullptr);
    EXPECT_EQ(FindChildItemByName(homogeneous, IT_PLYENVIRON, VRPV_Name, nullptr), nullptr);
    EXPECT_EQ(FindChildItemByName(homogeneous, IT_PLYENVIRON, VRPV_Name, "nominal"), nullptr);
}

TEST_F(FindersTest, PlyOfCurrentCaseOnlyForPliesUnderTheCurrentCase)
{
    // Both plies are called "P", so the answer has to come from the parent and not from the name.
    Handle ply = Create(IT_PLY, "P", VRP_Name);
    Handle laminate = Create(IT_LAMINATE, "L", VRL_Name);
    Handle startup = CurrentCase;
    CreateStoreItem(IT_CASE);
    Handle foreign = Create(IT_PLY, "P", VRP_Name);
    EXPECT_EQ(IsPlyOfCurrentCase(foreign), 1);
    EXPECT_EQ(IsPlyOfCurrentCase(ply), 0);
    // Switching the current case swaps the two answers without touching the plies. The laminate is
    // under the current case as well, but is refused for its type.
    SetCurrentItemOnly(startup);
    EXPECT_EQ(IsPlyOfCurrentCase(ply), 1);
    EXPECT_EQ(IsPlyOfCurrentCase(foreign), 0);
    EXPECT_EQ(IsPlyOfCurrentCase(laminate), 0);
    EXPECT_EQ(IsPlyOfCurrentCase(nullptr), 0);
}

TEST_F(FindersTest, SortByNameIgnoresCaseKeepsEqualsInOrderAndOtherChildrenAfter)
{
    Create(IT_PLY, "b", VRP_Name);
    Create(IT_LAMINATE, "L", VRL_Name);
    Create(IT_PLY, "A", VRP_Name);
    Create(IT_LOADING);
    Create(IT_PLY, "a", VRP_Name);
    Create(IT_PLY); // no name: before any name
    // The call names no type: the variable tells which children are sorted. "A" and "a" count as
    // equal and keep their creation order; the general item, the laminate and the loading follow
    // the plies.
    SortItemsByVar(VRP_Name, 1);
    EXPECT_EQ(ChildNames(CurrentCase, IT_PLY, VRP_Name),
              (std::vector<std::string>{"(null)", "A", "a", "b", "<IT_GENERAL>", "<IT_LAMINATE>", "<IT_LOADING>"}));
    // Descending is not the ascending list read backwards: "A" still comes before "a", since
    // equals keep their order in both directions. Only the unnamed ply moves from first to last,
    // and the other types stay behind the plies.
    SortItemsByVar(VRP_Name, 0);
    EXPECT_EQ(ChildNames(CurrentCase, IT_PLY, VRP_Name),
              (std::vector<std::string>{"b", "A", "a", "(null)", "<IT_GENERAL>", "<IT_LAMINATE>", "<IT_LOADING>"}));
    // Reordering must neither lose nor duplicate a ply, nor change the parent of any child.
    EXPECT_EQ(GetItemCount(IT_PLY), 4);
    for (Handle child : Children(CurrentCase))
        EXPECT_EQ(child->parent, CurrentCase);
}

TEST_F(FindersTest, SortByNumbersAndTimesIsStable)
{
    // Thicknesses with repeats and an undefined value; the names record the
    // former order.
    const double thickness[] = {0.25, 0.125, DBL_MAX, 0.25, 0.125, -1.0};
    const int physical[] = {4, 3, 4, 1, 3, 4};
    const int64_t stamp[] = {30, 10, 20, 10, 30, 20};
    for (int i = 0; i < 6; ++i) {
        Handle ply = Create(IT_PLY, std::to_string(i).c_str(), VRP_Name);
        At<double>(ply, VRP_t) = thickness[i];
        At<int>(ply, VRP_Physical) = physical[i];
        At<int64_t>(ply, VRP_Time) = stamp[i];
    }
    // The case also holds children that are not plies, so they are filtered out. Each name is one
    // digit, which makes the string a direct record of the order.
    auto plyOrder = [] {
        std::string order;
        for (Handle child : Children(CurrentCase))
            if (child->type == IT_PLY)
                order += Text(child, VRP_Name);
        return order;
    };
    struct Case {
        int var;
        int ascending;
        const char* order; // from the order 012345
    };
    // Ascending thickness: -1.0 is ply 5, 0.125 plies 1 and 4, 0.25 plies 0 and 3, DBL_MAX ply 2,
    // hence 514032. The undefined value sorts as the largest number. Descending keeps 0 before 3
    // and 1 before 4, hence 203145.
    const Case cases[] = {
        {VRP_t, 1, "514032"},
        {VRP_t, 0, "203145"},
        {VRP_Physical, 1, "314025"},
        {VRP_Physical, 0, "025143"},
        {VRP_Time, 1, "132504"},
    };
    // Every row starts again from 012345, because the order of equal values depends on the order
    // before the sort; without the reset each result would depend on the row before.
    for (const Case& c : cases) {
        SortItemsByVar(VRP_Name, 1);
        ASSERT_EQ(plyOrder(), "012345");
        SortItemsByVar(c.var, c.ascending);
        EXPECT_EQ(plyOrder(), c.order) << GetVarName(c.var) << " ascending " << c.ascending;
    }
    // A kind without an order (a table) leaves the order as it is.
    SortItemsByVar(VRP_Name, 0);
    SortItemsByVar(VRP_DoubleTbl, 1);
    // The descending start differs from the creation order, so a sort that did nothing can be told
    // from one that restored 012345.
    EXPECT_EQ(plyOrder(), "543210");
}

TEST_F(FindersTest, SortComparesLongNamesInFull)
{
    // The names differ only at position 1100. A comparison through a shorter buffer would take
    // them for equal, and the stable sort would then leave the creation order "bAc".
    std::string stem(1100, 'x');
    Create(IT_PLY, (stem + "b").c_str(), VRP_Name);
    Create(IT_PLY, (stem + "A").c_str(), VRP_Name);
    Create(IT_PLY, (stem + "c").c_str(), VRP_Name);
    SortItemsByVar(VRP_Name, 1);
    std::string lastLetters;
    for (Handle child : Children(CurrentCase))
        if (child->type == IT_PLY)
            lastLetters += Text(child, VRP_Name)[1100];
    EXPECT_EQ(lastLetters, "Abc");
}

TEST_F(FindersTest, SortOfCasesReordersTheListOfCases)
{
    for (const char* name : {"Gamma", "alpha", "Beta"}) {
        Handle caseItem = CreateStoreItem(IT_CASE);
        SetText(caseItem, VRC_Name, name);
    }
    // A comparison by character code would put "alpha" last, behind the capitals. The expected
    // list holds just the three cases made here, so the startup case is not among the listed ones.
    SortItemsByVar(VRC_Name, 1);
    std::vector<std::string> names;
    for (Handle caseItem : ListedCases())
        names.emplace_back(Text(caseItem, VRC_Name));
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Beta", "Gamma"}));
}

TEST_F(FindersTest, DefaultSortOrdersByTheSettingOfTheType)
{
    for (const char* name : {"c", "B", "a"})
        Create(IT_LAMINATE, name, VRL_Name);
    SortItemsByDefault(IT_LAMINATE);
    EXPECT_EQ(ChildNames(CurrentCase, IT_LAMINATE, VRL_Name),
              (std::vector<std::string>{"a", "B", "c", "<IT_GENERAL>"}));
    // The row is the live setting, not a copy: changing it steers the next default sort. It is set
    // back to 1 before the check, so that later tests find it ascending even if the check fails.
    ItemSortSettingRow* row = FindItemSortSetting(IT_LAMINATE);
    ASSERT_NE(row, nullptr);
    row->ascending = 0;
    SortItemsByDefault(IT_LAMINATE);
    row->ascending = 1;
    EXPECT_EQ(ChildNames(CurrentCase, IT_LAMINATE, VRL_Name),
              (std::vector<std::string>{"c", "B", "a", "<IT_GENERAL>"}));
    EXPECT_EQ(FindItemSortSetting(IT_LAYER), nullptr);
}

TEST_F(FindersTest, SelectionIsPutInVariableOrderAndTheItemsGetTheirDefaultOrder)
{
    // Name order, thickness order and creation order all differ, so each result below can come
    // from one kind of sort only.
    const char* names[] = {"d", "c", "b", "a"};
    const double thickness[] = {0.4, 0.1, 0.3, 0.2};
    Handle plies[4];
    for (int i = 0; i < 4; ++i) {
        plies[i] = Create(IT_PLY, names[i], VRP_Name);
        At<double>(plies[i], VRP_t) = thickness[i];
    }
    // Writing at the index equal to count appends. Ply 2 ("b") is left out, so the selection
    // differs from the full list of plies.
    Array* selection = CreateArray(0, SK_HND_TBL);
    for (int i : {0, 1, 3})
        SetHandleArrayElem(selection->count, selection, plies[i]);

    // Two orders come out of one call: the selection follows the thickness (0.1, 0.2, 0.4), while
    // the plies under the case get their default order by name.
    SortSelectionByVar(selection, VRP_t, 1);
    ASSERT_EQ(selection->count, 3);
    EXPECT_EQ(GetHandleArrayElem(selection, 0), plies[1]); // 0.1
    EXPECT_EQ(GetHandleArrayElem(selection, 1), plies[3]); // 0.2
    EXPECT_EQ(GetHandleArrayElem(selection, 2), plies[0]); // 0.4
    EXPECT_EQ(ChildNames(CurrentCase, IT_PLY, VRP_Name),
              (std::vector<std::string>{"a", "b", "c", "d", "<IT_GENERAL>"}));

    SortSelectionByVar(selection, VRP_t, 0);
    EXPECT_EQ(GetHandleArrayElem(selection, 0), plies[0]);
    EXPECT_EQ(GetHandleArrayElem(selection, 2), plies[1]);

    // Only plies, laminates and loadings; nothing without any list.
    SortSelectionByVar(selection, VRL_theta, 1);
    // VRL_theta belongs to another type, so the descending order of the previous call must still
    // stand, with the thickest ply first.
    EXPECT_EQ(GetHandleArrayElem(selection, 0), plies[0]);
    // A null selection stands for the global one. The first call finds that null too and must
    // simply return; the second sorts the list through the global pointer, which brings the
    // thinnest ply to the front.
    Array* savedPlies = AnalysisSelection.plies;
    AnalysisSelection.plies = nullptr;
    SortSelectionByVar(nullptr, VRP_t, 1);
    AnalysisSelection.plies = selection;
    SortSelectionByVar(nullptr, VRP_t, 1);
    EXPECT_EQ(GetHandleArrayElem(selection, 0), plies[1]);
    // The global pointer is restored before the array is deleted; otherwise it would keep pointing
    // to freed memory for the tests that follow.
    AnalysisSelection.plies = savedPlies;
    DeleteArray(&selection);
}

} // namespace
