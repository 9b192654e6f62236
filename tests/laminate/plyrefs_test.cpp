// Tests of the ply references of laminates and of the ply data checks.
#include "laminate/laminate_fixture.h"

namespace {

class PlyRefsTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        p1 = MakePly("P1");
        p2 = MakePly("P2");
        p3 = MakePly("P3");
        laminate = MakeLaminate("Lam");
    }

    // Gives one entry per layer record, in child order, so a test can compare by position. A
    // record without a code becomes an empty string, because a std::string must not be built from
    // a null pointer.
    std::vector<std::string> RecordCodes()
    {
        std::vector<std::string> codes;
        for (Handle record : ChildrenOf(laminate, IT_FLAYER))
            codes.emplace_back(Text(record, VRY_FCode) != nullptr ? Text(record, VRY_FCode) : "");
        return codes;
    }

    Handle p1 = nullptr, p2 = nullptr, p3 = nullptr, laminate = nullptr;
};

TEST_F(PlyRefsTest, PliesAreListedInOrderOfFirstUse)
{
    Layer("P1", 0);
    Layer("P2", 45);
    Layer("P1", -45);
    Layer("P3", 90);
    // P1 is used by the first and the third layer but listed once, at its first use. The table is
    // then P1, P2, P3 with codes a, b, c, and the four records read a, b, a, c.
    LamRebuildPlyRefs();
    ASSERT_EQ(GetItemTblCount(VRL_PlyRefList, laminate), 3);
    EXPECT_EQ(GetItemHandleTblVar(VRL_PlyRefList, laminate, 0), p1);
    EXPECT_EQ(GetItemHandleTblVar(VRL_PlyRefList, laminate, 1), p2);
    EXPECT_EQ(GetItemHandleTblVar(VRL_PlyRefList, laminate, 2), p3);
    std::vector<Handle> references = ChildrenOf(laminate, IT_LAMPREF);
    ASSERT_EQ(references.size(), 3u);
    const char* codes[] = {"a", "b", "c"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_STREQ(Text(references[k], VRLR_Code), codes[k]);
        EXPECT_EQ(GetItemPtrVar(VRLR_hPly, references[k]), GetItemHandleTblVar(VRL_PlyRefList, laminate, k));
    }
    EXPECT_STREQ(Text(references[1], VRLR_PlyName), "P2");
    EXPECT_EQ(RecordCodes(), (std::vector<std::string>{"a", "b", "a", "c"}));

    LamRebuildPlyRefs();
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMPREF), 3) << "rebuilt, not added";
}

TEST_F(PlyRefsTest, TheTwentySeventhPlyIsBa)
{
    // The codes count like numbers in base 26 with a as zero: index 25 is z, and index 26 = 1 * 26
    // + 0 is ba, not aa.
    for (int k = 0; k < 27; ++k) {
        std::string name = "Q" + std::to_string(k);
        MakePly(name.c_str());
        // Layer adds to the current laminate, so the laminate is made current again after each new
        // ply.
        SetCurrentItem(laminate);
        Layer(name.c_str(), 0);
    }
    LamRebuildPlyRefs();
    EXPECT_EQ(RecordCodes()[25], "z");
    EXPECT_EQ(RecordCodes()[26], "ba");
}

TEST_F(PlyRefsTest, UnknownPlyIsSkippedAndKeepsItsCode)
{
    Layer("P1", 0);
    Layer("Nobody", 0);
    Handle unknown = ChildrenOf(laminate, IT_FLAYER)[1];
    // No ply has this layer's name, so the rebuild has no code to give it. The x planted here
    // shows that the old text is left alone and not cleared.
    SetItemStringVar(VRY_FCode, unknown, "x");
    LamRebuildPlyRefs();
    EXPECT_EQ(GetItemTblCount(VRL_PlyRefList, laminate), 1);
    EXPECT_EQ(RecordCodes(), (std::vector<std::string>{"a", "x"}));
}

TEST_F(PlyRefsTest, MetalSandwichCorePliesFollowWithoutReference)
{
    Layer("P1", 0);
    // P3 is used by no layer and is named as core material alone. It enters the ply table after
    // the layer plies but gets no reference item, so the table can be longer than the list of
    // IT_LAMPREF children and the two must not be assumed to match in length.
    SetItemStringVar(VRL_MS_coreMaterial, laminate, "P3");
    LamRebuildPlyRefs();
    EXPECT_EQ(GetItemTblCount(VRL_PlyRefList, laminate), 2);
    EXPECT_EQ(GetItemHandleTblVar(VRL_PlyRefList, laminate, 1), p3);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMPREF), 1);
}

TEST_F(PlyRefsTest, RenamedPlyUpdatesItsLaminates)
{
    Layer("P1", 0, 0.3e-3);
    Layer("P2", 90);
    // Ends the edit, which builds the stack and the ply references that the update has to correct.
    Mark(MOD_STOP);
    CreateStoreItem(IT_LAMLRSP);
    SetItemStringVar(VRP_Name, p1, "Renamed");
    SetItemDoubleVar(0.2e-3, VRP_t, p1);
    // The first layer had its own thickness of 0.3e-3. The update replaces it with the ply's new
    // nominal 0.2e-3, while the P2 layer keeps its thickness, so the total is 0.2e-3 +
    // CarbonEpoxy.t.
    LamUpdateAfterPlyChange(nullptr, p1);
    Handle record = ChildrenOf(laminate, IT_FLAYER)[0];
    EXPECT_STREQ(Text(record, VRY_FPly), "Renamed");
    EXPECT_EQ(GetItemDoubleVar(VRY_Ft, record), 0.2e-3) << "the layer takes the nominal thickness";
    EXPECT_STREQ(Text(Stack(laminate)[0], VRY_LPly), "Renamed");
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMLRSP), 0);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), 0) << "dropped by the change mark";
    EXPECT_STREQ(Text(laminate, VRL_LaminateCode), "(0a/90b)");
    EXPECT_EQ(GetItemDoubleVar(VRL_h, laminate), 0.2e-3 + CarbonEpoxy.t);
}

TEST_F(PlyRefsTest, ReplacedPlyIsReferredToByItsSuccessor)
{
    Layer("P1", 0);
    Layer("P2", 90);
    Mark(MOD_STOP);
    Handle successor = CopyItem(p1);
    SetItemDoubleVar(99e9, VRP_E_2, successor);
    SetCurrentItem(p1);
    // The new item comes first, the replaced one second. The handle of the old ply is held in
    // three places, the reference table, the layer records and the stack, and each must be
    // redirected or it would go on pointing at the replaced ply.
    ReplaceItem(successor, p1);
    EXPECT_EQ(GetItemHandleTblVar(VRL_PlyRefList, laminate, 0), successor);
    EXPECT_EQ(GetItemPtrVar(VRY_FhPly, ChildrenOf(laminate, IT_FLAYER)[0]), successor);
    EXPECT_EQ(GetItemPtrVar(VRY_LhPly, Stack(laminate)[0]), successor);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
}

TEST_F(PlyRefsTest, LaminatesUsingAPly)
{
    Layer("P1", 0);
    Mark(MOD_STOP);
    MakeLaminate("Second");
    Layer("P2", 0);
    Layer("P1", 0);
    Mark(MOD_STOP);
    // The caller owns the returned array and frees it with DeleteArray. A ply without users gives
    // an array of count 0, not null. "Second" has P1 in its second layer, so a search that looked
    // at first layers alone would miss it.
    Array* users = LamListUsingPly(p1);
    ASSERT_EQ(users->count, 2);
    EXPECT_STREQ(GetStringArrayElem(users, 0), "Lam");
    EXPECT_STREQ(GetStringArrayElem(users, 1), "Second");
    DeleteArray(&users);
    users = LamListUsingPly(p3);
    EXPECT_EQ(users->count, 0);
    DeleteArray(&users);
}

TEST_F(PlyRefsTest, RebuildAllRefreshesCodesTextsAndClasses)
{
    Layer("P2", 0);
    Layer("P1", 90);
    SetItemIntVar(VRP_Physical, 4, p1);
    SetItemIntVar(VRP_Physical, 4, p2);
    Handle other = MakeLaminate("Other");
    Layer("P3", 0);
    SetCurrentItem(laminate);
    // Codes are given per laminate: P2 is a and P1 is b here by order of first use, and P3 is a
    // again in the other laminate. The laminate current before the call must be current after it.
    LamRebuildAllPlyRefs();
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
    EXPECT_STREQ(Text(laminate, VRL_LaminateCode), "(0a/90b)");
    EXPECT_STREQ(Text(laminate, VRL_LaminateClass), "Solid;Reinforced");
    EXPECT_STREQ(Text(other, VRL_LaminateCode), "(0a)");
}

// The class text is made from the stack when it is read, and the read leaves
// every current item where it was; a laminate without stack keeps its text.
TEST_F(PlyRefsTest, TheClassTextFollowsTheStackWhenRead)
{
    Layer("P2", 0);
    Layer("P1", 90);
    SetItemIntVar(VRP_Physical, 4, p1);
    SetItemIntVar(VRP_Physical, 4, p2);
    RebuildLaminateLayers(1, 0);
    SetItemStringVar(VRL_LaminateClass, laminate, "stale");
    Handle other = MakeLaminate("Other");
    Layer("P3", 0);
    SetItemStringVar(VRL_LaminateClass, other, "kept");
    Handle record = ChildrenOf(other, IT_FLAYER).front();
    // A record of the other laminate is made current, so reading the first laminate's text has to
    // work on a laminate that is not current and leave both current items alone.
    SetCurrentItem(record);
    EXPECT_STREQ(GetItemStringVar(VRL_LaminateClass, laminate), "Solid;Reinforced");
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), other);
    EXPECT_EQ(GetCurrentItem(IT_FLAYER), record);
    EXPECT_STREQ(GetItemStringVar(VRL_LaminateClass, other), "kept") << "no stack is built by a read";
    EXPECT_TRUE(Stack(other).empty());
}

// ---------------------------------------------------------------------------
// Ply data checks
// ---------------------------------------------------------------------------

TEST_F(PlyRefsTest, LaminateCheckStopsAtTheFirstPlyWithoutData)
{
    EXPECT_EQ(CheckLaminatePlies(CheckPlyInPlaneConstants), 1) << "no layers";
    Layer("P1", 0);
    Layer("P2", 0);
    Layer("P3", 0);
    RebuildLaminateLayers(1, 0);
    EXPECT_EQ(CheckLaminatePlies(CheckPlyInPlaneConstants), 1);
    EXPECT_EQ(CheckLaminatePlies(CheckPlyThermalExpansion), 0);
    // The stack is not rebuilt after this write: the check reads the constants from the plies when
    // it is called. P3 is the last layer, so the walk has to get that far to fail.
    SetItemDoubleVar(DBL_MAX, VRP_G_12, p3);
    EXPECT_EQ(CheckLaminatePlies(CheckPlyInPlaneConstants), 0);

    Layer("Nobody", 0);
    // G_12 is put back first, so the layer without a ply is the one cause left for the check to
    // fail.
    SetItemDoubleVar(CarbonEpoxy.G12, VRP_G_12, p3);
    RebuildLaminateLayers(1, 0);
    EXPECT_EQ(CheckLaminatePlies(CheckPlyInPlaneConstants), 0) << "a layer without ply fails";
}

TEST_F(PlyRefsTest, PlyPredicatesNeedEveryListedValue)
{
    EXPECT_EQ(CheckPlyInPlaneConstants(p1), 1);
    EXPECT_EQ(CheckPly3DConstants(p1), 0);
    EXPECT_EQ(CheckPlyTransverseShearModuli(p1), 0);
    SetItemDoubleVar(3e9, VRP_G_23, p1);
    SetItemDoubleVar(5e9, VRP_G_31, p1);
    EXPECT_EQ(CheckPlyTransverseShearModuli(p1), 1);
    SetItemDoubleVar(1.0, VRP_lambda_1, p1);
    SetItemDoubleVar(1.0, VRP_lambda_2, p1);
    EXPECT_EQ(CheckPlyThermalConductivity(p1), 0) << "needs lambda_3 too";
    SetItemDoubleVar(1.0, VRP_lambda_3, p1);
    EXPECT_EQ(CheckPlyThermalConductivity(p1), 1);
    // p1 has its in-plane constants and p2 is about to lose E_1. The result 0 for null can
    // therefore come from the current ply p2 and not from p1.
    SetCurrentItem(p2);
    SetItemDoubleVar(DBL_MAX, VRP_E_1, p2);
    EXPECT_EQ(CheckPlyInPlaneConstants(nullptr), 0) << "null is the current ply";
}

TEST_F(PlyRefsTest, FibreAndMatrixChecks)
{
    EXPECT_EQ(CheckFiberEngConstants(), 0) << "no fibre";
    // Two matrices exist, constants are given to the first alone, and neither is current when the
    // check is called. The check has to pick the first one by itself and leave it current.
    Handle first = CreateStoreItem(IT_MATRIX);
    CreateStoreItem(IT_MATRIX);
    ClearCurrentItem(IT_MATRIX);
    SetItemDoubleVar(3e9, VRMA_E, first);
    SetItemDoubleVar(1.1e9, VRMA_G, first);
    SetItemDoubleVar(0.35, VRMA_nu, first);
    EXPECT_EQ(CheckMatrixEngConstants(), 1);
    EXPECT_EQ(GetCurrentItem(IT_MATRIX), first);
}

} // namespace
