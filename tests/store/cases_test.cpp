// Cases and the items of a type: selection by handle, name and position,
// counting and positions, the shared selection lists, the first objects of a
// read case, and what marking an item changed drops and stamps.
#include "store_fixture.h"

#include "analysis/analysis.h"

#include <ctime>

namespace {

using CasesTest = StoreTest;

// Looks at direct children only and keeps their order, so comparing the result with a vector of
// handles checks identity, number and order at once. CountBelow is the one to use when the items
// sit deeper.
std::vector<Handle> ChildrenOfType(Handle item, int type)
{
    std::vector<Handle> children;
    for (Handle child : Children(item))
        if (child->type == type)
            children.push_back(child);
    return children;
}

// Counts the items of the type anywhere below the item.
int CountBelow(Handle item, int type)
{
    int count = 0;
    // A matching child is still searched itself, so nested matches add up: two layers with two
    // results each give 4 when counted from the laminate.
    for (Handle child : Children(item))
        count += (child->type == type ? 1 : 0) + CountBelow(child, type);
    return count;
}

// The name is set through the returned handle rather than through the current case. Creating a
// case also makes it current, so after two calls the second case is the selected one.
Handle NewCase(const char* name)
{
    Handle caseItem = CreateStoreItem(IT_CASE);
    SetText(caseItem, VRC_Name, name);
    return caseItem;
}

TEST_F(CasesTest, ItemsAreSelectedByNameExactly)
{
    Handle a = Create(IT_LAMINATE, "A", VRL_Name);
    Handle b = Create(IT_LAMINATE, "B", VRL_Name);
    Create(IT_LAYER);
    // Leaves a mixed state on purpose: laminate A is current while the current layer belongs to B.
    // Selecting B by name must then clear that layer, which shows that the whole selection below
    // the laminate is reset and not just the laminate replaced.
    SetCurrentItem(a);
    SetCurrentItemOnly(Children(b)[0]);

    EXPECT_EQ(SetItemByName(IT_LAMINATE, "B"), b);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), b);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), nullptr); // made current with SetCurrentItem
    EXPECT_TRUE(CapturedDiagnostics.empty());

    // Only the case of the letter differs from "B". Both failed lookups return null with one
    // diagnostic each, and B stays current.
    EXPECT_EQ(SetItemByName(IT_LAMINATE, "b"), nullptr);
    EXPECT_EQ(SetItemByName(IT_LAYER, "B"), nullptr); // layers have no name variable
    EXPECT_EQ(CapturedDiagnostics,
              (std::vector<std::string>{"SetItemByName: Invalid item name", "SetItemByName: Invalid item name"}));
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), b);

    // Emptied so that the last check covers only the lookups below, which must fail without a
    // message. With no current laminate there is no parent whose layers could be searched.
    CapturedDiagnostics.clear();
    ClearCurrentItem(IT_LAMINATE);
    EXPECT_EQ(SetItemByName(IT_LAYER, "B"), nullptr); // no current parent: silent
    Handle first = NewCase("first");
    Handle second = NewCase("second");
    EXPECT_EQ(SetItemByName(IT_CASE, "first"), first);
    EXPECT_EQ(CurrentCase, first);
    EXPECT_EQ(SetItemByName(IT_CASE, "third"), nullptr); // cases: silent
    EXPECT_EQ(CurrentCase, first);
    EXPECT_EQ(SetItemByName(IT_CASE, "second"), second);
    EXPECT_TRUE(CapturedDiagnostics.empty());
}

TEST_F(CasesTest, ItemsAreCountedAndFoundByPositionAmongTheirType)
{
    EXPECT_EQ(GetItemCount(IT_CASE), 0); // the start-up case is current but not listed
    EXPECT_NE(CurrentCase, nullptr);
    Handle startup = CurrentCase;
    EXPECT_EQ(GetItemIndex(startup), -1);

    // Other types are mixed in between the plies, so a position among all items would differ from
    // one among plies: ply1 is created third but has index 1, and ply2 is created fifth but has
    // index 2.
    Handle ply0 = Create(IT_PLY);
    Create(IT_LAMINATE);
    Handle ply1 = Create(IT_PLY);
    Create(IT_LOADING);
    Handle ply2 = Create(IT_PLY);
    EXPECT_EQ(GetItemCount(IT_PLY), 3);
    EXPECT_EQ(GetNthItem(0, IT_PLY), ply0);
    EXPECT_EQ(GetNthItem(2, IT_PLY), ply2);
    EXPECT_EQ(GetNthItem(3, IT_PLY), nullptr);
    EXPECT_EQ(GetNthItem(-1, IT_PLY), nullptr);
    EXPECT_EQ(GetItemIndex(ply1), 1);
    EXPECT_EQ(GetItemIndex(ply2), 2);
    EXPECT_EQ(GetItemIndex(nullptr), -1);
    // Never attached to a parent, so it has no position. For the same reason the test has to free
    // it itself.
    Handle loose = AllocItem(IT_PLY);
    EXPECT_EQ(GetItemIndex(loose), -1);
    FreeItem(loose);

    EXPECT_EQ(GetItemCount(IT_LAYER), 0); // a current laminate without layers
    // Without a current laminate there is no parent to count under; the answer is again 0 and
    // null, the same as for an empty laminate.
    ClearCurrentItem(IT_LAMINATE);
    EXPECT_EQ(GetItemCount(IT_LAYER), 0);
    EXPECT_EQ(GetNthItem(0, IT_LAYER), nullptr);

    // The start-up case takes no slot in the list, so the first case created gets index 0 and the
    // second index 1.
    Handle first = CreateStoreItem(IT_CASE);
    Handle second = CreateStoreItem(IT_CASE);
    EXPECT_EQ(GetItemCount(IT_CASE), 2);
    EXPECT_EQ(GetNthItem(1, IT_CASE), second);
    EXPECT_EQ(GetItemIndex(second), 1);
    EXPECT_EQ(GetItemIndex(first), 0);
    EXPECT_EQ(GetItemCount(IT_PLY), 0); // the second case is current and empty
}

TEST_F(CasesTest, SelectingByPositionAndTheCaseListOverflow)
{
    // Order matters: the plies go into the current case, so they must be created before the second
    // case takes over the selection.
    Handle first = CreateStoreItem(IT_CASE);
    Handle ply0 = Create(IT_PLY);
    Handle ply1 = Create(IT_PLY);
    Handle second = CreateStoreItem(IT_CASE);

    EXPECT_EQ(SetNthItem(IT_CASE, 0), first);
    EXPECT_EQ(CurrentCase, first);
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply1); // each case keeps its own current items
    EXPECT_EQ(SetNthItem(IT_PLY, 0), ply0);
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply0);
    // A position past the end returns null and must not disturb the ply already selected.
    EXPECT_EQ(SetNthItem(IT_PLY, 5), nullptr);
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply0);
    EXPECT_EQ(SetNthCase(1), second);
    EXPECT_EQ(CurrentCase, second);

    // This message goes to stderr and not to the captured diagnostics, so capturing has to start
    // before the calls. With two cases, position 2 is the first invalid one; the general and the
    // case-only function each print one line.
    testing::internal::CaptureStderr();
    EXPECT_EQ(SetNthItem(IT_CASE, 2), nullptr);
    EXPECT_EQ(SetNthCase(2), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "pCaseList overflow\npCaseList overflow\n");
    EXPECT_EQ(CurrentCase, second);
}

TEST_F(CasesTest, SetItemByHandleMakesCurrentAndReportsNull)
{
    Handle laminate = Create(IT_LAMINATE);
    Create(IT_LAYER);
    // The laminate is already current through the layer's creation, yet selecting it again clears
    // the current layer. Reselecting a parent is thus a way to drop the selection below it.
    EXPECT_EQ(SetItemByHandle(laminate), laminate);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), nullptr);
    EXPECT_TRUE(CapturedDiagnostics.empty());
    // A null handle is reported but leaves the earlier selection in place.
    EXPECT_EQ(SetItemByHandle(nullptr), nullptr);
    EXPECT_EQ(CapturedDiagnostics, std::vector<std::string>{"SetItemByHandle: NULL handle"});
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
}

TEST_F(CasesTest, SelectionListsAndAutomaticSelectionOfASingleItem)
{
    EXPECT_EQ(GetTypeSelectionList(IT_PLY), nullptr); // not created yet
    EXPECT_EQ(AutoSelectSingleItem(IT_PLY), 0);
    AnalysisSelection.plies = CreateArray(0, SK_HND_TBL);
    AnalysisSelection.beams = CreateArray(0, SK_HND_TBL);
    EXPECT_EQ(GetTypeSelectionList(IT_PLY), AnalysisSelection.plies);
    // Beams and beam loads share one list, while layers have none even after the other lists
    // exist.
    EXPECT_EQ(GetTypeSelectionList(IT_BEAMLOAD), AnalysisSelection.beams);
    EXPECT_EQ(GetTypeSelectionList(IT_BEAM), AnalysisSelection.beams);
    EXPECT_EQ(GetTypeSelectionList(IT_LAYER), nullptr);

    Handle ply = Create(IT_PLY);
    EXPECT_EQ(AutoSelectSingleItem(IT_PLY), 1);
    EXPECT_EQ(AnalysisSelection.plies->count, 1);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.plies, 0), ply);
    EXPECT_EQ(AutoSelectSingleItem(IT_PLY), 0); // the list is no longer empty

    // The list is emptied first, so the 0 that follows can only come from there being two plies.
    // An automatic choice is made only when exactly one item exists and the list is empty.
    ClearArray(AnalysisSelection.plies);
    Create(IT_PLY);
    EXPECT_EQ(AutoSelectSingleItem(IT_PLY), 0);
    EXPECT_EQ(AnalysisSelection.plies->count, 0);
    EXPECT_EQ(AutoSelectSingleItem(IT_BEAM), 0); // no beam

    // The lists hang on a shared global, so the test that created them releases them before it
    // ends.
    DeleteArray(&AnalysisSelection.plies);
    DeleteArray(&AnalysisSelection.beams);
}

TEST_F(CasesTest, TheFirstObjectsOfAReadCaseBecomeCurrent)
{
    // Plies, beams and beam loads come in twos so that the first differs from the last one
    // created. Both loads belong to the first beam; the second beam has none, so the expected load
    // is found only if the first beam is chosen before its loads are searched.
    Handle ply = Create(IT_PLY);
    Create(IT_PLY);
    Handle loading = Create(IT_LOADING);
    Handle beam = Create(IT_BEAM);
    Handle beamLoad = Create(IT_BEAMLOAD);
    Create(IT_BEAMLOAD);
    Create(IT_BEAM);
    // Creation leaves items selected, so the selection is cleared to make sure that what is found
    // afterwards was set by SelectFirstObjects.
    for (int type : {IT_PLY, IT_LOADING, IT_BEAM, IT_BEAMLOAD})
        ClearCurrentItem(type);

    SelectFirstObjects();
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply);
    EXPECT_EQ(GetCurrentItem(IT_LOADING), loading);
    EXPECT_EQ(GetCurrentItem(IT_BEAM), beam);
    EXPECT_EQ(GetCurrentItem(IT_BEAMLOAD), beamLoad);
    // The case holds no laminate and no fiber; missing types simply stay without a current item.
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), nullptr);
    EXPECT_EQ(GetCurrentItem(IT_FIBER), nullptr);
}

// Two results at angles 0 and 45 degrees of the current laminate and of each of
// its layers, a load response with its failure result, sensitivities and
// strength allowables.
struct LaminateWithResults {
    Handle laminate;
    std::vector<Handle> layers;
    Handle layUp;
};

// New items are placed by the current selection, and creating one changes that selection. The
// laminate is therefore reselected between its branches, which also clears the items below it. Two
// layers with two angles each give four layer results, next to two laminate results. On return the
// laminate is current, so callers can use the setters that take no handle.
LaminateWithResults MakeLaminateWithResults()
{
    LaminateWithResults made{};
    made.laminate = CreateStoreItem(IT_LAMINATE);
    made.layUp = CreateStoreItem(IT_FLAYER);
    for (int i = 0; i < 2; ++i) {
        SetCurrentItem(made.laminate);
        made.layers.push_back(CreateStoreItem(IT_LAYER));
        for (double theta : {0.0, 45.0})
            SetItemDoubleVar(theta, VRY_theta, CreateStoreItem(IT_LAYRES));
    }
    SetCurrentItem(made.laminate);
    for (double theta : {0.0, 45.0}) {
        SetItemDoubleVar(theta, VRL_theta, CreateStoreItem(IT_LAMRES));
        SetCurrentItem(made.laminate);
    }
    // No reselection between these two: the failure result must be created while the load response
    // is still current.
    CreateStoreItem(IT_LAMLRSP);
    CreateStoreItem(IT_LAMRESRF);
    SetCurrentItem(made.laminate);
    CreateStoreItem(IT_LAMSEN);
    SetCurrentItem(made.laminate);
    CreateStoreItem(IT_STRENGTH);
    SetCurrentItem(made.laminate);
    SetIntVar(VRL_n, 2);
    return made;
}

TEST_F(CasesTest, AChangedLaminateDropsItsResultsAndStampsItselfAndItsCase)
{
    LaminateWithResults made = MakeLaminateWithResults();
    // Proves that there is something to drop; the zero counts further down would otherwise pass on
    // an empty laminate as well.
    ASSERT_EQ(CountBelow(made.laminate, IT_LAMRES), 2);
    ASSERT_EQ(CountBelow(made.laminate, IT_LAYRES), 4);
    // Old stamps and a cleared flag, so that any update by MarkItemChanged becomes visible.
    SetTimeVar(VRL_Time, 1);
    SetItemTimeVar(VRC_Time, CurrentCase, 1);
    SetItemIntVar(VRC_Modified, 0, CurrentCase);

    // The clock may tick during the call, so the stamp is checked against a reading before and one
    // after it instead of for equality.
    int64_t before = time(nullptr);
    MarkItemChanged(IT_LAMINATE);
    int64_t after = time(nullptr);

    for (int type : {IT_LAMRES, IT_LAYRES, IT_LAMLRSP, IT_LAMRESRF, IT_LAMSEN, IT_STRENGTH})
        EXPECT_EQ(CountBelow(made.laminate, type), 0) << ItemTypes[type].name;
    // The layers and the lay-up item are input and not results: the same handles must remain, in
    // the same order.
    EXPECT_EQ(ChildrenOfType(made.laminate, IT_LAYER), made.layers);
    EXPECT_EQ(ChildrenOfType(made.laminate, IT_FLAYER), std::vector<Handle>{made.layUp});
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), made.laminate);
    for (int64_t stamp : {GetItemTimeVar(VRL_Time, made.laminate), GetItemTimeVar(VRC_Time, CurrentCase)}) {
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
    }
    EXPECT_EQ(GetItemIntVar(CurrentCase, VRC_Modified), 1);
}

TEST_F(CasesTest, ALayerChangeStampsTheCurrentItemsOfItsAncestorTypes)
{
    LaminateWithResults made = MakeLaminateWithResults();
    SetTimeVar(VRL_Time, 1);
    // MarkItemChanged takes a type and acts on its current item, so the second layer must be
    // selected first. Only that layer loses its two results. The laminate gets a new time stamp
    // but keeps its own two results, unlike when the laminate itself is marked.
    SetCurrentItem(made.layers[1]);
    MarkItemChanged(IT_LAYER);
    EXPECT_EQ(CountBelow(made.layers[0], IT_LAYRES), 2);
    EXPECT_EQ(CountBelow(made.layers[1], IT_LAYRES), 0);
    EXPECT_EQ(CountBelow(made.laminate, IT_LAMRES), 2);
    EXPECT_GT(GetItemTimeVar(VRL_Time, made.laminate), 1);
    EXPECT_EQ(GetItemIntVar(CurrentCase, VRC_Modified), 1);
}

TEST_F(CasesTest, PliesBeamsJointLoadsAndCrossSectionsDropTheirDerivedValues)
{
    struct Row {
        int type;
        std::vector<int> results; // dropped
        std::vector<int> kept;
    };
    const Row rows[] = {
        {IT_PLY, {IT_PLYRES, IT_PLYEVAL}, {IT_PLYENVIRON}},
        {IT_BEAM, {IT_BEAMRES}, {IT_BEAMLOAD}},
        {IT_MJLOADS, {IT_MJFRES}, {}},
    };
    for (const Row& row : rows) {
        Handle item = Create(row.type);
        std::vector<Handle> kept;
        for (int type : row.results) {
            Create(type);
            // Back to the owner, so that the next item is created from the same starting point.
            SetCurrentItem(item);
        }
        for (int type : row.kept) {
            kept.push_back(Create(type));
            SetCurrentItem(item);
        }
        MarkItemChanged(row.type);
        // Comparing the complete list of children checks both halves of the row: the results are
        // gone and the kept items are the same objects. For the joint loads the list must be
        // empty.
        EXPECT_EQ(Children(item), kept) << ItemTypes[row.type].name;
    }

    Handle section = Create(IT_CROSSEC, "Hat", VRCS_Name);
    const int derived[] = {VRCS_ExA, VRCS_EIy, VRCS_EIz, VRCS_GyA, VRCS_GzA, VRCS_BT, VRCS_GJx, VRCS_ky,
                           VRCS_kz, VRCS_A, VRCS_mL, VRCS_Csw, VRCS_RAb, VRCS_RIb, VRCS_RJb};
    // Given a defined value first, so that DBL_MAX afterwards, the mark of an undefined number,
    // must come from the reset. VRCS_ao is not among the derived values and has to keep its 0.02.
    for (int var : derived)
        SetDoubleVar(var, 1.0);
    SetDoubleVar(VRCS_ao, 0.02);
    MarkItemChanged(IT_CROSSEC);
    for (int var : derived)
        EXPECT_EQ(GetDoubleVar(var), DBL_MAX) << GetVarName(var);
    EXPECT_EQ(GetDoubleVar(VRCS_ao), 0.02);
    EXPECT_STREQ(GetItemStringVar(VRCS_Name, section), "Hat");
}

TEST_F(CasesTest, AChangedPlateDropsItsFeResultsAndRecomputesItsMass)
{
    Create(IT_LAMINATE, "L1", VRL_Name);
    SetDoubleVar(VRL_m_A, 4.0); // kg/m²
    Create(IT_CROSSEC, "Stiffener for plate P", VRCS_Name);
    SetDoubleVar(VRCS_mL, 1.5); // kg/m
    Handle plate = Create(IT_PLATE, "P", VRT_Name);
    // The plate refers to its laminate and stiffener by name, so these texts must equal the names
    // given above or the mass cannot be computed.
    SetStringVar(VRT_Lam, "L1");
    SetStringVar(VRT_Stiffener, "Stiffener for plate P");
    SetDoubleVar(VRT_a, 2.0);
    SetDoubleVar(VRT_b, 0.25);
    SetDoubleVar(VRT_n_s, 3.0);
    // The FE results are attached by hand as a two-level branch; dropping the upper item has to
    // take the lower one with it.
    Handle feResult = AllocItem(IT_PFEARES);
    AppendChildItem(plate, feResult);
    AppendChildItem(feResult, AllocItem(IT_PFEARESXY));

    MarkItemChanged(IT_PLATE);
    EXPECT_TRUE(Children(plate).empty());
    // m = m_A a b + n m_L a = 4 * 0.5 + 3 * 1.5 * 2 = 11 kg over 0.5 m².
    EXPECT_DOUBLE_EQ(GetDoubleVar(VRT_m), 11.0);
    EXPECT_DOUBLE_EQ(GetDoubleVar(VRT_m_A), 22.0);

    // A laminate that cannot be found makes both masses undefined; the earlier 11 and 22 must not
    // survive as stale values.
    SetStringVar(VRT_Lam, "missing");
    MarkItemChanged(IT_PLATE);
    EXPECT_EQ(GetDoubleVar(VRT_m), DBL_MAX);
    EXPECT_EQ(GetDoubleVar(VRT_m_A), DBL_MAX);

    // The laminate name is still "missing", which with valid dimensions would reset the mass to
    // DBL_MAX. That 5.0 survives shows that an undefined dimension ends the computation before any
    // mass is written.
    SetDoubleVar(VRT_m, 5.0);
    SetDoubleVar(VRT_a, DBL_MAX);
    MarkItemChanged(IT_PLATE);
    EXPECT_EQ(GetDoubleVar(VRT_m), 5.0); // undefined dimensions leave the mass alone
}

TEST_F(CasesTest, MarkingATypeWithoutCurrentItemChangesNothing)
{
    // Known values beforehand, so that even a change to the case alone would show. A case is
    // current here but no laminate is, and then the case must not be stamped or flagged either.
    SetItemIntVar(VRC_Modified, 0, CurrentCase);
    SetItemTimeVar(VRC_Time, CurrentCase, 1);
    MarkItemChanged(IT_LAMINATE);
    EXPECT_EQ(GetItemIntVar(CurrentCase, VRC_Modified), 0);
    EXPECT_EQ(GetItemTimeVar(VRC_Time, CurrentCase), 1);
}

} // namespace
