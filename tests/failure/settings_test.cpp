// Tests of the failure settings: resetting the criterion choice, its text,
// the angle the settings are applied at, the results dropped for the selected
// laminates when the settings change, and the criteria reassigned to them.
#include "laminate/response_fixture.h"

#include "analysis/analysis.h"
#include "failure/failure.h"
#include "support/failuresetup.h"
#include "gui/gui.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Fixture for tests that change the analysis options and the global laminate selection. Each test
// works on a selection array of its own, so whatever was selected before is neither read nor
// altered.
class SettingsTest : public ResponseTest {
protected:
    void SetUp() override
    {
        ResponseTest::SetUp();
        options = GetCurrentItem(IT_GENERAL);
        savedSelection = AnalysisSelection.laminates;
        // Only the pointer to the earlier array is kept; the array itself stays untouched while an
        // empty handle table takes its place.
        AnalysisSelection.laminates = CreateArray(0, SK_HND_TBL);
    }

    void TearDown() override
    {
        // The test's own array must go before the saved pointer returns. In the other order the
        // saved array would be deleted and the test's array lost.
        DeleteArray(&AnalysisSelection.laminates);
        AnalysisSelection.laminates = savedSelection;
        ResponseTest::TearDown();
    }

    // Int and Text hide that the store functions take their arguments in different orders: the
    // item comes first for integers, the variable first for strings.
    int Int(int var) const { return GetItemIntVar(options, var); }
    const char* Text(int var) const { return GetItemStringVar(var, options); }

    // Writing at the current count appends, so the array grows by one with each item. Items of
    // other types are accepted too, which the deletion test uses to select a ply.
    void Select(const std::vector<Handle>& items)
    {
        for (Handle item : items)
            SetHandleArrayElem(AnalysisSelection.laminates->count, AnalysisSelection.laminates, item);
    }

    Handle options = nullptr;

private:
    Array* savedSelection = nullptr;
};

// ---------------------------------------------------------------------------
// Criterion selection and its text
// ---------------------------------------------------------------------------

TEST_F(SettingsTest, ResetGivesEveryClassItsDefaultCriterionAndEndsAMultipleRun)
{
    // 3 is the default of no class (they are 2, 23, 6, 23, 5 and 23), so a class the reset left
    // out would show.
    for (int var : {VRG_FFuncN, VRG_FFuncNC, VRG_FFuncNH, VRG_FFuncNCH, VRG_FFuncNUD, VRG_FFuncNADH})
        SetItemIntVar(var, 3, options);
    SetItemStringVar(VRG_FailureFuncUD, options, "Tsai-Wu");
    SetItemIntVar(VRG_MultipleCrit, 1, options);
    SetItemIntVar(VRG_MultiFFPlyType, 12, options);
    // Two entries in the criteria table of the multiple run; the reset has to empty the table as
    // well as clear the flag.
    SetItemStrTblVar(VRG_FailureFunctionsC, options, 0, "Tsai-Wu");
    SetItemStrTblVar(VRG_FailureFunctionsC, options, 1, "Hoffman");

    EXPECT_EQ(ResetFailureCriterionSelection(), 1);

    struct Expected {
        int indexVar, nameVar, index;
        const char* name;
    } expected[] = {
        {VRG_FFuncN, VRG_FailureFunc, 2, "Tsai-Hill"},   {VRG_FFuncNC, VRG_FailureFuncC, 23, "None"},
        {VRG_FFuncNH, VRG_FailureFuncH, 6, "Von Mises"}, {VRG_FFuncNCH, VRG_FailureFuncCH, 23, "None"},
        {VRG_FFuncNUD, VRG_FailureFuncUD, 5, "Puck 2D"}, {VRG_FFuncNADH, VRG_FailureFuncADH, 23, "None"},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(Int(e.indexVar), e.index) << GetVarName(e.indexVar);
        EXPECT_STREQ(Text(e.nameVar), e.name) << GetVarName(e.nameVar);
    }
    EXPECT_EQ(Int(VRG_MultipleCrit), 0);
    EXPECT_EQ(Int(VRG_MultiFFPlyType), 0);
    EXPECT_EQ(GetItemTblCount(VRG_FailureFunctionsC, options), 0);
    // The text does not follow the order of the table above: it begins with the unidirectional
    // class, then N and H, and closes with ADH.
    EXPECT_EQ(FailureSettingsText(0), "Puck 2D; Tsai-Hill; Von Mises; None; None; None");
}

TEST_F(SettingsTest, ResettingTheAnalysisOptionsResetsTheCriterionSelection)
{
    SetItemIntVar(VRG_FFuncNUD, 3, options);
    SetItemIntVar(VRG_MultipleCrit, 1, options);
    // The general reset has to include the criterion reset. One index, the multiple flag and one
    // name stand for the whole selection, which the test before checks in full.
    ResetAnalysisOptions();
    EXPECT_EQ(Int(VRG_FFuncNUD), 5);
    EXPECT_EQ(Int(VRG_MultipleCrit), 0);
    EXPECT_STREQ(Text(VRG_FailureFuncH), "Von Mises");
}

TEST_F(SettingsTest, AMultipleCriteriaRunNamesTheCriterionOfItsClass)
{
    ASSERT_EQ(ResetFailureCriterionSelection(), 1);
    struct Case {
        int multiple, plyType, index;
        const char* text;
    } cases[] = {
        {1, 1, 3, "Tsai-Wu; Tsai-Hill; Von Mises; None; None; None"},
        {1, 12, 4, "Puck 2D; Hoffman; Von Mises; None; None; None"},
        {0, 12, 4, "Puck 2D; Tsai-Hill; Von Mises; None; None; None"},
        {1, 1, 99, "(NULL); Tsai-Hill; Von Mises; None; None; None"},
    };
    // In a multiple run the index passed in replaces the stored name of one class: ply type 1
    // changes the first name, 12 the second. With the flag at 0, type and index are ignored, so
    // index 4 leaves Tsai-Hill in place. An index outside the registry, such as 99, is written as
    // (NULL).
    for (const Case& c : cases) {
        SetItemIntVar(VRG_MultipleCrit, c.multiple, options);
        SetItemIntVar(VRG_MultiFFPlyType, c.plyType, options);
        EXPECT_EQ(FailureSettingsText(c.index), c.text) << c.multiple << " " << c.plyType << " " << c.index;
    }
}

TEST_F(SettingsTest, SettingsTextCopiesNamesAsTheyAre)
{
    ASSERT_EQ(ResetFailureCriterionSelection(), 1);
    // A name with percent signs shows that names are never used as a format string; %s or %n would
    // otherwise be interpreted.
    SetItemStringVar(VRG_FailureFuncUD, options, "50%s %n");
    free(SetItemStringVar(VRG_FailureFuncADH, options, nullptr)); // the old text comes back
    // A name that is not set appears as (NULL), so the text keeps its six parts.
    EXPECT_EQ(FailureSettingsText(0), "50%s %n; Tsai-Hill; Von Mises; None; None; (NULL)");
}

// ---------------------------------------------------------------------------
// Results of the selected laminates
// ---------------------------------------------------------------------------

// Every item of the subtree, the item itself first.
void CollectSubtree(Handle item, std::vector<Handle>& items)
{
    items.push_back(item);
    for (Handle child = FirstChild(item); child != nullptr; child = child->next)
        CollectSubtree(child, items);
}

// The walk starts at the item itself, so an item of the type counts as its own ancestor. It stops
// before testing below; with null it goes up to the root.
bool HasAncestorOfType(Handle item, int type, Handle below)
{
    for (Handle up = item; up != nullptr && up != below; up = up->parent)
        if (up->type == type)
            return true;
    return false;
}

// States independently of the tested code which items must vanish, so that the test can compare
// whole trees.
bool IsAnalysisResultOf(Handle item, Handle laminate)
{
    // Sandwich results name their laminate in VRMS_hLam, so they are matched by that handle and
    // not by their place under a laminate.
    if (item->type == IT_MSWRES || HasAncestorOfType(item, IT_MSWRES, nullptr)) {
        Handle result = item;
        // Ends without a null test because the condition above has found an IT_MSWRES at or above
        // the item.
        while (result->type != IT_MSWRES)
            result = result->parent;
        return GetItemPtrVar(VRMS_hLam, result) == laminate;
    }
    bool underLaminate = false;
    for (Handle up = item; up != nullptr; up = up->parent)
        underLaminate = underLaminate || up == laminate;
    if (!underLaminate)
        return false;
    // Everything at or below a load response goes. Of a layer result only the IT_LAYRESXX and
    // IT_LAYRESRF parts go; the IT_LAYRES item itself stays.
    return HasAncestorOfType(item, IT_LAMLRSP, laminate) ||
           (HasAncestorOfType(item, IT_LAYRES, laminate) &&
            (HasAncestorOfType(item, IT_LAYRESXX, laminate) || HasAncestorOfType(item, IT_LAYRESRF, laminate)));
}

TEST_F(SettingsTest, ChangedSettingsDropExactlyTheAnalysisResultsOfTheSelectedLaminates)
{
    std::vector<Handle> laminates;
    for (const char* name : {"First", "Second", "Unselected"}) {
        laminates.push_back(Build(HandLaminate{{0, 90, 0}}, name));
        RebuildPlyInterfaces();
        // Two angles give each laminate two load responses and two stiffness results; the counts
        // at the end of the test rest on this.
        LamLoadCalc(0.0);
        LamLoadCalc(30.0);
        LamFailureKeys k = CurrentLamFailureKeys(1);
        LamResRFCreate(LamFindLoadResponse(loading, 0.0), k.fN, k.fNUD, k.fNH, k.fNC, k.fNCH, k.fNADH, FR_FPF);
        for (Handle layer : Stack(laminate)) {
            // LayerFindResult takes no layer, so the layer has to be made current first, and then
            // its result so that the failure item is created below it.
            SetCurrentItem(layer);
            Handle layerResult = LayerFindResult(0.0);
            ASSERT_NE(layerResult, nullptr);
            SetCurrentItem(layerResult);
            Handle failure = CreateStoreItem(IT_LAYRESRF);
            SetItemHandleVar(VRY_fLoading, failure, loading);
        }
        // Makes the case current again, so that the sandwich result is not created below the last
        // layer result.
        SetCurrentItem(GetCurrentItem(IT_CASE));
        Handle sandwich = CreateStoreItem(IT_MSWRES);
        SetItemHandleVar(VRMS_hLam, sandwich, laminate);
    }
    Handle bare = Build(HandLaminate{{45, -45}}, "Without results"); // nothing to drop: nothing changes
    // The selection also holds a ply and a laminate without results. Neither may stop the loop
    // before it reaches the second laminate with results.
    Select({laminates[0], ply, bare, laminates[1]});
    SetCurrentItem(laminates[2]);
    std::vector<Handle> before;
    CollectSubtree(GetCurrentItem(IT_CASE), before);
    std::set<Handle> expected;
    int dropped = 0;
    // Sorted before the call because the predicate reads the items. Afterwards the dropped handles
    // are no longer valid, and only pointer values are compared.
    for (Handle item : before) {
        if (IsAnalysisResultOf(item, laminates[0]) || IsAnalysisResultOf(item, laminates[1]))
            ++dropped;
        else
            expected.insert(item);
    }

    LamListDeleteResults();

    std::vector<Handle> after;
    CollectSubtree(GetCurrentItem(IT_CASE), after);
    // Equality of the sets checks both directions: no result of a selected laminate is left, and
    // nothing else is removed or added.
    EXPECT_EQ(std::set<Handle>(after.begin(), after.end()), expected);
    // Without this the test would also pass if the set-up had created no results at all.
    EXPECT_GT(dropped, 0);
    for (Handle laminate : laminates) {
        EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), 2) << "the stiffness at both angles stays";
        EXPECT_EQ(CountChildItemsOfType(laminate, IT_PLYINTERFACE), 2);
    }
    EXPECT_EQ(CountChildItemsOfType(laminates[2], IT_LAMLRSP), 2);
    // The unselected laminate was current before the call, so the loop over the others has to
    // restore it.
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminates[2]);
}

TEST_F(SettingsTest, AnEmptySelectionOnlyRestoresTheCurrentLaminate)
{
    Handle first = Build(HandLaminate{{0, 90}}, "First");
    LamLoadCalc(0.0);
    SetCurrentItem(first);
    LamListDeleteResults();
    ReassignSelectedLaminateCriteria();
    EXPECT_EQ(CountChildItemsOfType(first, IT_LAMLRSP), 1);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), first);
}

TEST_F(SettingsTest, CriteriaAreReassignedToTheSelectedLaminatesOnly)
{
    // Physical 4 with reinforcement 1 makes the ply unidirectional, so its layers take their
    // criterion from VRG_FFuncNUD.
    SetItemIntVar(VRP_Physical, 4, ply);
    SetItemIntVar(VRP_Reinforcement, 1, ply);
    SetItemIntVar(VRP_Mechanical, 4, ply);
    SetItemIntVar(VRG_FFuncNUD, 3, options);
    Handle selected = Build(HandLaminate{{0, 90}}, "Selected");
    Handle other = Build(HandLaminate{{0, 90}}, "Other");
    // 17 is a marker that differs from the chosen 3, so a layer shows whether it was reassigned.
    for (Handle laminate : {selected, other})
        for (Handle layer : Stack(laminate))
            SetItemIntVar(VRY_FFunc, 17, layer);
    Select({selected});

    ReassignSelectedLaminateCriteria();

    for (Handle layer : Stack(selected))
        EXPECT_EQ(GetItemIntVar(layer, VRY_FFunc), 3);
    for (Handle layer : Stack(other))
        EXPECT_EQ(GetItemIntVar(layer, VRY_FFunc), 17);
    // Other was built last and was current before the call, so it must be current again after the
    // work on Selected.
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), other);
}

// ---------------------------------------------------------------------------
// A whole first-ply failure run
// ---------------------------------------------------------------------------

// First-failure strengths of the carbon/epoxy ply (Kaw, Mechanics of
// Composite Materials, table 2.1, T300/5208).
constexpr double Xt = 1500e6, Xc = 1500e6, Yt = 40e6, Yc = 246e6, S12 = 68e6;

// The maximum stress reserve factor of on-axis ply stresses.
double MaxStressRF(const std::array<double, 3>& s)
{
    double rf = DBL_MAX;
    // The sign picks the strength, and a compressive stress is negated so that the ratio stays
    // positive. Across the fibres, 20 MPa tension gives 40 / 20 = 2 while 20 MPa compression gives
    // 246 / 20 = 12.3.
    rf = std::min(rf, s[0] > 0 ? Xt / s[0] : Xc / -s[0]);
    rf = std::min(rf, s[1] > 0 ? Yt / s[1] : Yc / -s[1]);
    // Shear has one strength for both signs. Zero shear is left out, as it sets no limit and would
    // divide by zero.
    if (s[2] != 0.0)
        rf = std::min(rf, S12 / std::fabs(s[2]));
    return rf;
}

// Adds what a whole run needs: the carbon/epoxy ply with its strengths, the maximum stress
// criterion, and a force in x in the variable load part.
class FirstPlyFailureRunTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // Has to come before the criterion is set, because the reset puts the unidirectional class
        // back to 5, Puck 2D.
        ResetAnalysisOptions();
        SetItemIntVar(VRG_FFuncNUD, CRIT_MAX_STRESS, options);
        SetItemStringVar(VRG_FailureFuncUD, options, "Max stress");
        SetPlainFailureOptions(options, CRIT_MAX_STRESS);
        MakeUnidirectionalPly(ply);
        AddStrengthSets(ply, {{VRS_s1t, Xt}, {VRS_s1c, Xc}, {VRS_s2t, Yt}, {VRS_s2c, Yc}, {VRS_s6, S12}});
        SetItemDoubleVar(Nx, VRD_f1, variablePart);
    }

    static constexpr double Nx = 100e3; // N/m
};

TEST_F(FirstPlyFailureRunTest, ACrossPlyUnderTensionFailsInItsNinetyDegreeLayers)
{
    HandLaminate hand{{0, 90, 90, 0}};
    Build(hand);
    std::array<double, 6> deformation = hand.Deformation({Nx, 0, 0, 0, 0, 0});
    // Only the three mid-plane strains are used. The stack is symmetric, so the in-plane force
    // causes no curvature and all layers share these strains.
    std::array<double, 3> strain = {deformation[0], deformation[1], deformation[2]};
    double rf0 = MaxStressRF(PlyStress(hand.ply, StrainToPlyAxes(strain, 0)));
    double rf90 = MaxStressRF(PlyStress(hand.ply, StrainToPlyAxes(strain, 90)));
    // The expected texts below name the 90 degree layers, so the test stops if the hand values do
    // not support them.
    ASSERT_LT(rf90, rf0) << "the hand values say the 90 degree layers govern";

    ApplyFailureSettings();

    ASSERT_EQ(LamFindFailureResult(1), 1);
    Handle result = GetCurrentItem(IT_LAMRESRF);
    EXPECT_EQ(GetItemIntVar(result, VRL_ResType), FR_FPF);
    EXPECT_NEAR(GetItemDoubleVar(VRL_RF, result), rf90, 1e-6 * rf90);
    EXPECT_NEAR(GetItemDoubleVar(VRL_MS, result), rf90 - 1.0, 1e-6 * rf90);
    EXPECT_NEAR(GetItemDoubleVar(VRL_invRF, result), 1.0 / rf90, 1e-6 / rf90);
    EXPECT_NEAR(GetItemDoubleVar(VRL_RF_v, result), rf90, 1e-6 * rf90);
    EXPECT_STREQ(GetItemStringVar(VRL_CritLayers, result), "(90\u00b0)");
    // Layers 2 and 3 are equally critical; this variable names one of them, while VRL_CritLayers
    // gives the angle.
    EXPECT_STREQ(GetItemStringVar(VRL_CritLay, result), "3(90)");
    EXPECT_STREQ(GetItemStringVar(VRL_FailureMode, result), "2t") << "maximum stress names the component";
    EXPECT_STREQ(GetItemStringVar(VRL_CritLayers_v, result), "(90\u00b0)");

    // Dropping the results leaves no failure result behind.
    SetCurrentItem(laminate);
    LamDeleteResults();
    std::vector<Handle> items;
    CollectSubtree(laminate, items);
    for (Handle item : items)
        for (int type : {IT_LAMLRSP, IT_LAMLRSXX, IT_LAMRESRF, IT_LAYRESXX, IT_LAYRESRF})
            EXPECT_NE(item->type, type) << ItemTypes[type].name;
    // The search must also report that nothing is found, not just leave the tree without the
    // items.
    EXPECT_EQ(LamFindFailureResult(1), 0);
}

TEST_F(FirstPlyFailureRunTest, AnAngleOutsideTheHalfTurnIsEvaluatedAtZero)
{
    Build(HandLaminate{{0, 90, 90, 0}});
    SetItemDoubleVar(200.0, VRG_LamAngle, options);
    ApplyFailureSettings();
    // Taken before the lookups below, so that it is the item the run itself left current.
    Handle current = GetCurrentItem(IT_LAMRESRF);

    LamFailureKeys k = CurrentLamFailureKeys(1);
    Handle atZero = LamFindLoadResponse(loading, 0.0);
    ASSERT_NE(atZero, nullptr);
    Handle result = LamFindResRF(atZero, k.fN, k.fNUD, k.fNH, k.fNC, k.fNCH, k.fNADH, k.resType);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(current, result);
    // DBL_MAX would mean that no reserve factor was determined, so the result at angle 0 must hold
    // a computed one.
    EXPECT_NE(GetItemDoubleVar(VRL_RF, result), DBL_MAX);
    // The angle is replaced before the load response is made, so none may exist for 200 degrees.
    EXPECT_EQ(LamFindLoadResponse(loading, 200.0), nullptr);
}

} // namespace
