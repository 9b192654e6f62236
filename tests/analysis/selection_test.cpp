// Tests of the shared selection lists: class resets, the value list, the
// copies taken around a run, and the free-edge load filter.
#include "applicability_fixture.h"

namespace {

class SelectionTest : public ApplicabilityTest {
protected:
    void TearDown() override
    {
        for (Array** list : {&AnalysisSelection.values, &AnalysisSelection.fractions,
                             &AnalysisSelection.directionalities, &AnalysisSelection.savedLaminates,
                             &AnalysisSelection.savedLoadings, &AnalysisSelection.savedPlies})
            DeleteArray(list);
        ApplicabilityTest::TearDown();
    }
};

TEST_F(SelectionTest, ClassResetsEmptyTheirListsOnly)
{
    ResetSpecValueList(5.0);
    ResetClassSelectionLists(IT_PLY);
    EXPECT_EQ(AnalysisSelection.plies->count, 0);
    EXPECT_EQ(AnalysisSelection.values->count, 0);
    EXPECT_EQ(AnalysisSelection.laminates->count, 1);

    ResetClassSelectionLists(IT_CROSSEC);
    EXPECT_EQ(AnalysisSelection.laminates->count, 1);

    Array* laminates = AnalysisSelection.laminates;
    ResetClassSelectionLists(IT_THETA_LAMINATE);
    EXPECT_EQ(AnalysisSelection.laminates, laminates) << "emptied in place";
    EXPECT_EQ(AnalysisSelection.laminates->count, 0);
    EXPECT_EQ(AnalysisSelection.loadings->count, 0);

    ResetClassSelectionLists(IT_FIBER);
    ASSERT_NE(AnalysisSelection.fractions, nullptr);
    EXPECT_EQ(AnalysisSelection.fractions->kind, SK_DBL_TBL);

    ResetSpecValueList(0.0);
    ASSERT_EQ(AnalysisSelection.values->count, 1);
    EXPECT_EQ(GetDoubleArrayElem(AnalysisSelection.values, 0), 0.0);
}

TEST_F(SelectionTest, RestoreGivesBackTheListsOfTheSave)
{
    SaveAnalysisSelection();
    SetHandleArrayElem(1, AnalysisSelection.laminates, plyA);
    ClearArray(AnalysisSelection.plies);
    RestoreAnalysisSelection();
    ASSERT_EQ(AnalysisSelection.laminates->count, 1);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.laminates, 0), laminate);
    ASSERT_EQ(AnalysisSelection.plies->count, 1);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.plies, 0), plyA);
    EXPECT_EQ(AnalysisSelection.savedLaminates, nullptr);
    EXPECT_EQ(AnalysisSelection.savedPlies, nullptr);

    ClearArray(AnalysisSelection.loadings);
    RestoreAnalysisSelection();
    EXPECT_EQ(AnalysisSelection.loadings->count, 0) << "nothing saved, nothing restored";
}

// Without a main window selection the collectors leave their lists empty.
TEST_F(SelectionTest, CollectorsWithoutSelectionSourceLeaveListsEmpty)
{
    EXPECT_EQ(CollectSelectedItems(IT_LAMINATE), 0);
    EXPECT_EQ(AnalysisSelection.laminates->count, 0);
    EXPECT_EQ(CollectSelectedLoads(1), 0);
    EXPECT_EQ(AnalysisSelection.loadings->count, 0);
}

TEST_F(SelectionTest, FreeEdgeLoadFilterAcceptsAxialLoadsOnly)
{
    struct Case {
        int type;
        int component;
        double value;
        int rejected;
    };
    const Case cases[] = {
        {LOAD_FORCEM, VRD_f1, 1000.0, 0}, {LOAD_FORCEM, VRD_f2, 1000.0, 1}, {LOAD_FORCEM, VRD_m3, 1.0, 1},
        {LOAD_FORCEM, VRD_f2, 0.0, 0},    {LOAD_FORCEM, VRD_m2, DBL_MAX, 0}, {4, VRD_f1, 1000.0, 1},
        {0, VRD_f1, 1000.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " var " << c.component);
        SetItemIntVar(VRD_Type, c.type, loading);
        for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3})
            SetItemDoubleVar(0.0, var, constantPart);
        SetItemDoubleVar(c.value, c.component, constantPart);
        EXPECT_EQ(FreeEdgeLoadFilter(loading), c.rejected);
    }
    SetCurrentItem(CurrentCase);
    Handle empty = CreateStoreItem(IT_LOADING);
    SetItemIntVar(VRD_Type, LOAD_FORCEM, empty);
    EXPECT_EQ(FreeEdgeLoadFilter(empty), 1);
}

} // namespace
