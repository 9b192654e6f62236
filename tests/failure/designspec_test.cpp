// Tests of the laminate design specification: writing the state into the
// case, loading it back, the load selection, the page marks and the reset
// when the tools open on another case.
#include "laminate/laminate_fixture.h"

#include "analysis/analysis.h"
#include "failure/failure.h"
#include "gui/app.h"

#include <cfloat>
#include <string>
#include <vector>

namespace {

// Runs the design specification code against the shared globals DesignState and AnalysisSelection
// and the item store of the base fixture. SetUp puts the selection aside and empties both globals;
// TearDown frees what a test left in the selection and puts the old one back. The writing tests
// fill DesignState, call DesignSpecWrite and read the stored items, and the loading tests build
// items by hand and read DesignState after the load. Loads take no handle and work from the
// current item, so a test makes its specification current first.
class DesignSpecTest : public LaminateTest {
protected:
    // The design tool dialog's template with a procedure that only closes, for
    // the page marks' labels.
    static kvDialog* OpenMarksDialog()
    {
        // Static because the dialog procedure has no captures: it can reach a static local but not
        // an automatic one. The function relies on MSG_INIT arriving before AppOpenModelessDialog
        // returns.
        static kvDialog* opened = nullptr;
        RegisterDesignDialogTemplates();
        AppOpenModelessDialog("DSPLAMEVALDLG", "marks", [](kvDialog* dialog, int code, intptr_t) {
            if (code == MSG_INIT)
                opened = dialog;
            if (code == MSG_CLOSE) {
                AppSetEndCode(dialog, code);
                MainMenuEnable();
            }
            return 0;
        }, 0);
        return opened;
    }
    void SetUp() override
    {
        LaminateTest::SetUp();
        // The base set-up runs first. The lists are pointers to arrays, so the selection is put
        // aside and replaced by a blank one before a test can change it.
        saved = AnalysisSelection;
        AnalysisSelection = AnalysisSelectionLists{};
        ResetDesignState();
    }

    void TearDown() override
    {
        // Frees the arrays the test made while the global still points to them. Once the saved
        // selection is back, these pointers would be lost and the same loop would delete the saved
        // arrays instead.
        for (Array** cell : {&AnalysisSelection.loadings, &AnalysisSelection.plateLoads, &AnalysisSelection.values})
            DeleteArray(cell);
        AnalysisSelection = saved;
        ResetDesignState();
        LaminateTest::TearDown();
    }

    // Looks the first specification up at each call, so a test need not keep a handle across a
    // write that may replace the item.
    static Handle Spec() { return GetNthItem(0, IT_DESSPEC); }

    static std::vector<Handle> ChildrenOfType(Handle item, int type)
    {
        // Walks the direct children only and keeps their sibling order. A null parent gives an
        // empty vector, so a missing specification shows up as a wrong size, not as a null access.
        std::vector<Handle> found;
        for (Handle child = item != nullptr ? FirstChild(item) : nullptr; child != nullptr; child = child->next)
            if (child->type == type)
                found.push_back(child);
        return found;
    }

    static std::vector<double> Doubles(int var, Handle item)
    {
        // Reads as many elements as the item holds, so comparing the result with an expected
        // vector checks the length too. A table that must not be written is expected as an empty
        // vector.
        std::vector<double> values;
        for (int i = 0; i < GetItemTblCount(var, item); ++i)
            values.push_back(GetItemDoubleTblVar(var, item, i));
        return values;
    }

    static std::vector<int> Ints(int var, Handle item)
    {
        std::vector<int> values;
        for (int i = 0; i < GetItemTblCount(var, item); ++i)
            values.push_back(GetItemIntTblVar(var, item, i));
        return values;
    }

    static void SetCandidates(const std::vector<double>& angles)
    {
        // Replaces the candidate angles of an earlier round. Each angle goes in at the index equal
        // to the present count, which appends it.
        DeleteArray(&AnalysisSelection.values);
        AnalysisSelection.values = CreateArray(0, SK_DBL_TBL);
        for (double angle : angles)
            SetDoubleArrayElem(AnalysisSelection.values->count, AnalysisSelection.values, angle);
    }

    static Handle MakeLoad(const char* name)
    {
        // The load is only stored. A test that wants it selected puts the returned handle into
        // AnalysisSelection.loadings itself.
        Handle load = CreateStoreItem(IT_LOADING);
        SetItemStringVar(VRD_Name, load, name);
        return load;
    }

    // A criterion item under the current specification.
    static Handle AddCriterion(int group, int var, const char* name, int type, std::vector<double> constraint)
    {
        // CreateStoreItem takes no parent, so the specification must be current for the criterion
        // to land beneath it.
        SetCurrentItem(Spec());
        Handle criterion = CreateStoreItem(IT_DESCRIT);
        // The setters differ in argument order: integers take variable, value, item; strings take
        // variable, item, value; doubles take value, variable, item.
        SetItemIntVar(VRDC_Group, group, criterion);
        SetItemIntVar(VRDC_Attribute, var, criterion);
        SetItemStringVar(VRDC_AttributeName, criterion, name);
        SetItemIntVar(VRDC_CriterionType, type, criterion);
        // Stores exactly the elements given, so a test can leave a constraint table shorter or
        // longer than the usual two bounds.
        for (std::size_t i = 0; i < constraint.size(); ++i)
            SetItemDoubleTblVar(static_cast<int>(i), constraint[i], VRDC_Constraint, criterion);
        return criterion;
    }

    // The selection as it was before the test, held from SetUp to TearDown.
    AnalysisSelectionLists saved{};
};

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

TEST_F(DesignSpecTest, WritingNothingSpecifiedLeavesNoSpecification)
{
    // An old specification and a set flag are put there first, so the test shows that the write
    // removes the one and clears the other, not merely that it creates nothing.
    CreateStoreItem(IT_DESSPEC);
    SetItemIntVar(VRG_DesignSpec, 1, GetCurrentItem(IT_GENERAL));

    DesignSpecWrite();

    EXPECT_EQ(GetItemCount(IT_DESSPEC), 0);
    EXPECT_EQ(GetItemIntVar(GetCurrentItem(IT_GENERAL), VRG_DesignSpec), 0);
}

TEST_F(DesignSpecTest, TheLayUpIsWrittenInTableOrderWithOneAngleMode)
{
    // The first fields are the state to write; range, single and source are the tables expected in
    // the lay-up item, where empty means not written.
    struct Case {
        const char* what;
        int angleMode;
        std::vector<double> allowed;
        std::vector<double> candidates;
        std::vector<double> range, single, source;
    };
    // Mode 0 writes the range, mode 1 the allowed angles. The source list is stored only for the
    // candidates 0, 30, 90 and not for the default 0, 45, 90. With no angle allowed, not even
    // other candidates are stored.
    const Case cases[] = {
        {"range", 0, {}, {}, {15.0, 75.0}, {}, {}},
        {"set from the default list", 1, {0.0, 45.0}, {0.0, 45.0, 90.0}, {}, {0.0, 45.0}, {}},
        {"set from another list", 1, {30.0}, {0.0, 30.0, 90.0}, {}, {30.0}, {0.0, 30.0, 90.0}},
        {"empty set", 1, {}, {0.0, 30.0}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDesignState();
        DesignState.plyTypeAllowed[2] = 0; // honeycomb core refused: the lay-up page is marked
        DesignState.stacking[1] = 1;
        DesignState.angleMode = c.angleMode;
        // The range is filled in for the set cases too, to show that mode 1 leaves it out of the
        // item.
        DesignState.rangeLowest = 15.0;
        DesignState.rangeHighest = 75.0;
        DesignState.allowedAngles = c.allowed;
        SetCandidates(c.candidates);

        DesignSpecWrite();

        const std::vector<Handle> layups = ChildrenOfType(Spec(), IT_DESLAYUP);
        // The rounds write one after the other without clearing the store, so a second lay-up here
        // would mean that a write adds to the earlier one.
        ASSERT_EQ(layups.size(), 1u);
        // These are ply type codes in row order, not row numbers. Five rows are allowed after a
        // reset, and refusing row 2 drops its code and leaves four.
        EXPECT_EQ(Ints(VRDL_PlyType, layups[0]), (std::vector<int>{4, 3, 1, 5}));
        // Stacking choices are stored as position plus 1, so the flag at index 1 becomes 2.
        EXPECT_EQ(Ints(VRDL_Stacking, layups[0]), (std::vector<int>{2}));
        EXPECT_EQ(Doubles(VRDL_AngleRange, layups[0]), c.range);
        EXPECT_EQ(Doubles(VRDL_AngleSingle, layups[0]), c.single);
        EXPECT_EQ(Doubles(VRDL_AngleSource, layups[0]), c.source);
        EXPECT_EQ(GetItemIntVar(GetCurrentItem(IT_GENERAL), VRG_DesignSpec), 1);
    }
}

TEST_F(DesignSpecTest, TheCriterionTypeFollowsFromBoundsAndGoal)
{
    // DBL_MAX stands for a bound that is not given. Goal 0 is none, 1 a range and 2 minimise.
    struct Case {
        const char* what;
        double lower, upper, objectiveLower, objectiveUpper;
        int goal;
        int criterionType;
        bool weightWritten;
    };
    // The type adds 1 for a constraint and 2 for an objective, so both give 3. One constraint
    // bound is enough, as 2.0e9 alone gives 1. A range goal counts as an objective only with
    // objective bounds, while minimising needs none.
    const Case cases[] = {
        {"constraint only", 1.0e9, DBL_MAX, 5.0e9, 6.0e9, 0, 1, false},
        {"range goal without bounds is no objective", DBL_MAX, 2.0e9, DBL_MAX, DBL_MAX, 1, 1, false},
        {"minimise only", DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, 2, 2, true},
        {"constraint and objective range", 1.0e9, 9.0e9, 2.0e9, 3.0e9, 1, 3, true},
        {"neither", DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDesignState();
        DesignState.stacking[0] = 1; // keeps the specification when the group is not marked
        DesignCriterionState& e = DesignState.criteria[0][1];
        // The initialiser goes by position: selected, constraint lower and upper, objective lower
        // and upper, goal, weight, allowed values.
        e = DesignCriterionState{1, c.lower, c.upper, c.objectiveLower, c.objectiveUpper, c.goal, 0.25, {}};

        DesignSpecWrite();

        const std::vector<Handle> criteria = ChildrenOfType(Spec(), IT_DESCRIT);
        // Being selected is enough for an item: the last case has neither bounds nor goal and
        // still writes one, with type 0.
        ASSERT_EQ(criteria.size(), 1u);
        Handle k = criteria[0];
        EXPECT_EQ(GetItemIntVar(k, VRDC_Attribute), VRL_E_y);
        // The identifier is stored as text beside the number, and loading goes by this text first.
        EXPECT_STREQ(GetItemStringVar(VRDC_AttributeName, k), "VRL_E_y");
        EXPECT_EQ(GetItemIntVar(k, VRDC_Group), 0);
        EXPECT_EQ(GetItemIntVar(k, VRDC_AttributeType), 0);
        EXPECT_EQ(GetItemIntVar(k, VRDC_CriterionType), c.criterionType);
        EXPECT_EQ(GetItemIntVar(k, VRDC_Goal), c.goal);
        // A weight without an objective is left undefined, which reads back as DBL_MAX.
        EXPECT_EQ(GetItemDoubleVar(VRDC_Weight, k), c.weightWritten ? 0.25 : DBL_MAX);
        // Both bounds are stored even if one is open, so the position in the table tells lower
        // from upper.
        EXPECT_EQ(Doubles(VRDC_Constraint, k), (std::vector<double>{c.lower, c.upper}));
        // Weight and objective bounds go together. The first case has objective bounds 5.0e9 and
        // 6.0e9 but goal 0, and neither they nor the weight may reach the item.
        const bool objective = c.weightWritten;
        EXPECT_EQ(Doubles(VRDC_Objective, k), (std::vector<double>{objective ? c.objectiveLower : DBL_MAX,
                                                                   objective ? c.objectiveUpper : DBL_MAX}));
    }
}

TEST_F(DesignSpecTest, WriteThenLoadGivesBackTheStateAndTheLoadNames)
{
    Handle first = MakeLoad("Tension");
    Handle second = MakeLoad("Shear");
    AnalysisSelection.loadings = CreateArray(0, SK_HND_TBL);
    // Selected in the reverse of the creation order, so the checks can tell the order of the
    // selection from the order of the store.
    SetHandleArrayElem(0, AnalysisSelection.loadings, second);
    SetHandleArrayElem(1, AnalysisSelection.loadings, first);
    DesignState.criteria[3][6] = DesignCriterionState{1, DBL_MAX, 40.0, DBL_MAX, DBL_MAX, 2, 0.5, {}};
    DesignState.criteria[4][2] = DesignCriterionState{1, 3.0e8, DBL_MAX, 4.0e8, 5.0e8, 1, 0.75, {}};
    // A criterion of single values: its flags are set and its goal is left as the reset made it.
    DesignState.criteria[5][0].selected = 1;
    DesignState.criteria[5][0].allowed[1] = 1;
    DesignState.criteria[5][0].allowed[6] = 1;
    DesignState.edges[2] = 3;
    DesignState.plateA = 0.5;

    DesignSpecWrite();
    Handle spec = Spec();
    ASSERT_NE(spec, nullptr);
    // Loads are stored by name, and the load selection finds the items again from these names.
    EXPECT_STREQ(GetItemStrTblVar(VRDS_Loadings, spec, 0), "Shear");
    EXPECT_STREQ(GetItemStrTblVar(VRDS_Loadings, spec, 1), "Tension");
    const std::vector<Handle> criteria = ChildrenOfType(spec, IT_DESCRIT);
    // The criteria come in group order 3, 4, 5, so index 2 is the one with single values.
    ASSERT_EQ(criteria.size(), 3u);
    // Flags 1 and 6 are stored as index plus 1, hence 2 and 7, and must come back as 1 and 6.
    EXPECT_EQ(Ints(VRDC_Singles, criteria[2]), (std::vector<int>{2, 7}));
    // The write gives a criterion of single values goal 4, although the test set no goal.
    EXPECT_EQ(GetItemIntVar(criteria[2], VRDC_Goal), 4);

    // State and selection are emptied, so what is checked below can only come from the stored
    // items.
    ResetDesignState();
    DeleteArray(&AnalysisSelection.loadings);
    SetCurrentItem(spec);
    DesignSpecLoad();
    // The loads are a separate step: DesignSpecLoad brings back the state, this call the selection
    // array.
    DesignLoadSelectionLoad();

    EXPECT_EQ(DesignState.criteria[3][6].selected, 1);
    EXPECT_EQ(DesignState.criteria[3][6].constraintUpper, 40.0);
    EXPECT_EQ(DesignState.criteria[3][6].goal, 2);
    EXPECT_EQ(DesignState.criteria[3][6].weight, 0.5);
    EXPECT_EQ(DesignState.criteria[4][2].constraintLower, 3.0e8);
    EXPECT_EQ(DesignState.criteria[4][2].objectiveLower, 4.0e8);
    EXPECT_EQ(DesignState.criteria[4][2].objectiveUpper, 5.0e8);
    EXPECT_EQ(DesignState.criteria[5][0].allowed[1], 1);
    EXPECT_EQ(DesignState.criteria[5][0].allowed[6], 1);
    EXPECT_EQ(DesignState.criteria[5][0].allowed[0], 0);
    EXPECT_EQ(DesignState.criteria[0][0].selected, 0);
    // A group with a loaded criterion remembers row 0, even though this one sits at position 6. A
    // group without one stays at -1.
    EXPECT_EQ(DesignState.rememberedRow[3], 0);
    EXPECT_EQ(DesignState.rememberedRow[0], -1);
    EXPECT_EQ(DesignState.edges[2], 3);
    EXPECT_EQ(DesignState.plateA, 0.5);
    ASSERT_NE(AnalysisSelection.loadings, nullptr);
    ASSERT_EQ(AnalysisSelection.loadings->count, 2);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.loadings, 0), second);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.loadings, 1), first);
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

TEST_F(DesignSpecTest, LoadingMatchesCriteriaByNameFirstAndTakesTwoBounds)
{
    struct Case {
        const char* what;
        int group, var;
        const char* name;
        std::vector<double> constraint;
        int selectedGroup, selectedPosition; // -1: nothing selected
        double lower, upper;
    };
    // A name that is not empty decides alone: one unknown or from another group selects nothing,
    // even if the number would fit. Letter case does not matter, as vrl_m_a is found. Only an
    // empty name falls back on the number.
    const Case cases[] = {
        {"name of another group's attribute", 0, VRL_E_x, "VRL_h", {1.0, 2.0}, -1, -1, 0, 0},
        {"name that is no variable", 0, VRL_E_x, "VRL_nosuch", {1.0, 2.0}, -1, -1, 0, 0},
        {"empty name uses the number", 0, VRL_E_y, "", {1.0, 2.0}, 0, 1, 1.0, 2.0},
        {"name wins over the number", 3, VRL_E_x, "vrl_m_a", {1.0, 2.0}, 3, 1, 1.0, 2.0},
        {"one element sets the lower bound only", 0, VRL_G_xy, "", {7.0}, 0, 2, 7.0, DBL_MAX},
        {"only the first two elements", 4, VRL_sig_xc_FPF, "", {3.0, 4.0, 5.0}, 4, 2, 3.0, 4.0},
        {"negative group", -1, VRL_E_x, "", {1.0, 2.0}, -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDesignState();
        // Spec returns the first specification, so that of the round before has to go or the
        // criterion would be added to it.
        DeleteStoreItemsOfType(IT_DESSPEC);
        CreateStoreItem(IT_DESSPEC);
        Handle criterion = AddCriterion(c.group, c.var, c.name, 1, c.constraint);

        DesignSpecLoad();

        int selected = 0;
        // Counts the flags of the whole table, so a criterion selected in a second place fails as
        // well.
        for (const auto& group : DesignState.criteria)
            for (const DesignCriterionState& k : group)
                selected += k.selected;
        if (c.selectedGroup < 0) {
            EXPECT_EQ(selected, 0);
            continue;
        }
        EXPECT_EQ(selected, 1);
        const DesignCriterionState& k = DesignState.criteria[c.selectedGroup][c.selectedPosition];
        EXPECT_EQ(k.selected, 1);
        EXPECT_EQ(k.constraintLower, c.lower);
        EXPECT_EQ(k.constraintUpper, c.upper);
        // A match also corrects the stored number: in the case of vrl_m_a the item starts with
        // VRL_E_x and ends with the variable of group 3, position 1.
        EXPECT_EQ(GetItemIntVar(criterion, VRDC_Attribute),
                  DesignAttributeGroups[c.selectedGroup].attributes[c.selectedPosition].var);
    }
}

TEST_F(DesignSpecTest, AnUnknownAttributeNameKeepsTheStoredNumber)
{
    CreateStoreItem(IT_DESSPEC);
    Handle criterion = AddCriterion(0, VRL_E_x, "VRL_nosuch", 1, {1.0, 2.0});

    DesignSpecLoad();

    // The number is rewritten only after a match, so an unknown name does not destroy what was
    // stored.
    EXPECT_EQ(GetItemIntVar(criterion, VRDC_Attribute), VRL_E_x);
}

TEST_F(DesignSpecTest, APlateDeflectionCriterionIsMatchedForThePlateTarget)
{
    Handle spec = CreateStoreItem(IT_DESSPEC);
    SetItemIntVar(VRDS_Target, 1, spec);
    // Under target 1 this variable belongs to group 1, position 3. DBL_MAX as the first element
    // leaves the lower bound open.
    AddCriterion(1, VRT_w_max, "VRT_w_max", 1, {DBL_MAX, 0.002});

    DesignSpecLoad();

    EXPECT_EQ(DesignState.target, 1);
    EXPECT_EQ(DesignState.criteria[1][3].selected, 1);
    EXPECT_EQ(DesignState.criteria[1][3].constraintUpper, 0.002);
}

TEST_F(DesignSpecTest, ASpecificationWithoutCriteriaLoadsNotEvenTheTarget)
{
    Handle spec = CreateStoreItem(IT_DESSPEC);
    SetItemIntVar(VRDS_Target, 1, spec);
    SetItemDoubleVar(0.3, VRDS_plate_a, spec);

    // Without a criterion the load stops before the target and the dimensions, so both keep their
    // reset values although they are stored.
    DesignSpecLoad();

    EXPECT_EQ(DesignState.target, 0);
    EXPECT_EQ(DesignState.plateA, DBL_MAX);
}

TEST_F(DesignSpecTest, TheLayUpPartLoadsOnlyWhenItsResetIsPending)
{
    Handle spec = CreateStoreItem(IT_DESSPEC);
    Handle layup = CreateStoreItem(IT_DESLAYUP);
    // Stored code 3 is row 1 of the ply types, and stored stacking 1 is position 0.
    SetItemIntTblVar(VRDL_PlyType, 0, layup, 3);
    SetItemIntTblVar(VRDL_Stacking, 0, layup, 1);
    SetItemDoubleTblVar(0, 45.0, VRDL_AngleSingle, layup);
    SetItemDoubleTblVar(0, -30.0, VRDL_AngleSource, layup);
    SetItemDoubleTblVar(1, 45.0, VRDL_AngleSource, layup);
    SetCandidates({0.0});
    SetCurrentItem(spec);

    // Nothing is pending after the reset, so this call must leave the lay-up state alone.
    DesignLayupLoad(DESIGN_MODE_PLY_EVALUATION);
    EXPECT_EQ(DesignState.angleMode, 0);
    EXPECT_EQ(DesignState.plyTypeAllowed[0], 1);

    DesignState.layupResetPending = 1;
    SetCurrentItem(spec);
    DesignLayupLoad(DESIGN_MODE_PLY_EVALUATION);

    // The load consumes the request, so a further call does not overwrite later changes.
    EXPECT_EQ(DesignState.layupResetPending, 0);
    EXPECT_EQ(DesignState.mode, DESIGN_MODE_PLY_EVALUATION);
    EXPECT_EQ(DesignState.angleMode, 1);
    EXPECT_EQ(DesignState.allowedAngles, (std::vector<double>{45.0}));
    EXPECT_EQ(DesignState.workingAngles, (std::vector<double>{45.0}));
    // Rows missing from the stored list are refused, although the reset had allowed them.
    const int expectedTypes[DESIGN_PLY_TYPE_COUNT] = {0, 1, 0, 0, 0};
    for (int row = 0; row < DESIGN_PLY_TYPE_COUNT; ++row)
        EXPECT_EQ(DesignState.plyTypeAllowed[row], expectedTypes[row]) << row;
    EXPECT_EQ(DesignState.stacking[0], 1);
    EXPECT_EQ(DesignState.stacking[1], 0);
    // The source angle -30 appears as 30, and 45 is in the list once although it is both a source
    // and an allowed angle.
    ASSERT_EQ(AnalysisSelection.values->count, 3);
    EXPECT_EQ(GetDoubleArrayElem(AnalysisSelection.values, 0), 0.0);
    EXPECT_EQ(GetDoubleArrayElem(AnalysisSelection.values, 1), 30.0);
    EXPECT_EQ(GetDoubleArrayElem(AnalysisSelection.values, 2), 45.0);
}

TEST_F(DesignSpecTest, AStoredRangeWithOneElementKeepsTheHighestAngleAt90)
{
    Handle spec = CreateStoreItem(IT_DESSPEC);
    Handle layup = CreateStoreItem(IT_DESLAYUP);
    SetItemDoubleTblVar(0, 30.0, VRDL_AngleRange, layup);
    SetCurrentItem(spec);
    // Without this the load would skip the lay-up and the range would stay as reset.
    DesignState.layupResetPending = 1;

    DesignLayupLoad(DESIGN_MODE_LAMINATE_EVALUATION);

    EXPECT_EQ(DesignState.angleMode, 0);
    EXPECT_EQ(DesignState.rangeLowest, 30.0);
    EXPECT_EQ(DesignState.rangeHighest, 90.0);
}

// ---------------------------------------------------------------------------
// Load selection, page marks, opening on a case
// ---------------------------------------------------------------------------

TEST_F(DesignSpecTest, WithoutSpecificationTheLoadSelectionIsEmptyAndMissingNamesCloseUp)
{
    Handle squeeze = MakeLoad("Squeeze");
    AnalysisSelection.loadings = CreateArray(0, SK_HND_TBL);
    SetHandleArrayElem(0, AnalysisSelection.loadings, squeeze);

    DesignLoadSelectionLoad();
    // An empty selection is an existing array with count 0, not a null pointer.
    ASSERT_NE(AnalysisSelection.loadings, nullptr);
    EXPECT_EQ(AnalysisSelection.loadings->count, 0);

    Handle spec = CreateStoreItem(IT_DESSPEC);
    // The unknown name takes index 0 on purpose: the load found after it must move up to index 0
    // and leave no gap.
    SetItemStrTblVar(VRDS_Loadings, spec, 0, "nosuch");
    SetItemStrTblVar(VRDS_Loadings, spec, 1, "Squeeze");
    DesignLoadSelectionLoad();
    ASSERT_EQ(AnalysisSelection.loadings->count, 1);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.loadings, 0), squeeze);

    // Target 1 selects through plateLoads instead. Squeeze is no plate load, so that list is made
    // but stays empty.
    DesignState.target = 1;
    DesignLoadSelectionLoad();
    ASSERT_NE(AnalysisSelection.plateLoads, nullptr);
    EXPECT_EQ(AnalysisSelection.plateLoads->count, 0);
}

TEST_F(DesignSpecTest, PageMarksCountThePagesHoldingASpecification)
{
    struct Case {
        const char* what;
        double a, b;
        int dimensionsMark;
    };
    // Both side lengths must be given and differ from 0 before the page counts.
    const Case cases[] = {
        {"both given", 0.4, 0.2, 1}, {"a is 0", 0.0, 0.2, 0}, {"b is 0", 0.4, 0.0, 0}, {"b undefined", 0.4, DBL_MAX, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDesignState();
        DesignState.plateA = c.a;
        DesignState.plateB = c.b;
        DesignState.criteria[5][0].selected = 1; // no allowed value: page not marked
        DesignState.criteria[2][0].selected = 1;

        // The criterion of group 2 gives the 1, the dimensions add their mark, and group 5 adds
        // nothing.
        EXPECT_EQ(UpdateDesignPageMarks(nullptr), 1 + c.dimensionsMark);
        // The first round stores a 1 for this page, so from the second round on this also shows
        // that the reset clears the marks.
        EXPECT_EQ(IsDesignPageSpecified(1101), 0); // not stored without a dialog
        kvDialog* dialog = OpenMarksDialog();
        UpdateDesignPageMarks(dialog);
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 1102)),
                  GetTxiText(c.dimensionsMark ? TXI_GEN_DATAMARK_YES : TXI_GEN_DATAMARK_NO));
        // The dialog is closed before the marks are read, so they must outlive it.
        AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
        EXPECT_EQ(IsDesignPageSpecified(1101), c.dimensionsMark);
        EXPECT_EQ(IsDesignPageSpecified(375), 1);
        EXPECT_EQ(IsDesignPageSpecified(581), 0);
        EXPECT_EQ(IsDesignPageSpecified(117), 0);
        EXPECT_EQ(IsDesignPageSpecified(999), 0);
    }
}

TEST_F(DesignSpecTest, OpeningOnAnotherCaseResetsTheGroupsButKeepsTheTarget)
{
    Handle caseItem = GetCurrentItem(IT_CASE);
    SetItemStringVar(VRC_Name, caseItem, "First");
    // The name stays the same throughout and only the open time changes, which is enough to count
    // as another case.
    SetItemTimeVar(VRC_OpenTime, caseItem, 1000000);
    DesignStateOpenCase();
    DesignState.criteria[0][0].selected = 1;
    DesignState.target = 1;

    // Opening on the same case again must not lose what the user has entered.
    DesignStateOpenCase();
    EXPECT_EQ(DesignState.criteria[0][0].selected, 1);

    SetItemTimeVar(VRC_OpenTime, caseItem, 2000000);
    DesignStateOpenCase();
    EXPECT_EQ(DesignState.criteria[0][0].selected, 0);
    EXPECT_EQ(DesignState.target, 1);
    EXPECT_EQ(DesignState.rememberedRow[0], -1);
}

TEST_F(DesignSpecTest, CreateKeepsAStoredSpecificationAndMakesOneOtherwise)
{
    DesignSpecCreate();
    Handle made = Spec();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ChildrenOfType(made, IT_DESLAYUP).size(), 1u);
    // Made from the reset state, the new specification holds the full default range.
    EXPECT_EQ(Doubles(VRDL_AngleRange, ChildrenOfType(made, IT_DESLAYUP)[0]), (std::vector<double>{0.0, 90.0}));

    SetItemStrTblVar(VRDS_Loadings, made, 0, "Kept");
    // The criterion is needed for the second call, since a specification without one loads nothing
    // into the state. Its empty name makes the load use the number.
    AddCriterion(0, VRL_E_x, "", 1, {5.0, 6.0});
    DesignSpecCreate();

    EXPECT_EQ(Spec(), made);
    EXPECT_EQ(GetCurrentItem(IT_DESSPEC), made);
    EXPECT_STREQ(GetItemStrTblVar(VRDS_Loadings, made, 0), "Kept");
    // The stored bound reaches the state, so the second call has loaded the kept item and not only
    // left it in place.
    EXPECT_EQ(DesignState.criteria[0][0].constraintLower, 5.0);
}

} // namespace
