// Tests of the virtual laminate copy with a ply copy per layer: its lay-up,
// its own plies (also when plies of the same names exist already) and its
// removal with its plies.
#include "laminate/laminate_fixture.h"

#include "failure/failure.h"

#include <cstring>

namespace {

// Builds a three-layer laminate of two plies, copies it with CreateDegradedVirtualLaminate and
// checks the copy against its source. SetUp leaves the source as the current laminate, and the
// plies hang under the current case, where the tests count and look them up. A copy is taken back
// with LamDeleteWithPlies, after which the case must hold what it held before. Plies are compared
// by handle, since equal names or constants do not prove that two layers have separate plies.
class DegradedCopyTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        carbon = MakePly("CE");
        glass = MakePly("GL", {40e9, 9e9, 4e9, 0.27, 0.2e-3});
        source = MakeLaminate("S");
        Layer("CE", 0.0);
        // The layer's 0.3e-3 differs from the 0.2e-3 given with the ply GL, so comparing the layer
        // thicknesses would expose a copy that took the ply's value.
        Layer("GL", 45.0, 0.3e-3);
        Layer("CE", -45.0);
        RebuildLaminateLayers(1, 0);
        // Set to distinct values so that the test can see both fields arrive in the copy.
        SetItemDoubleVar(23.0, VRL_Tr, source);
        SetItemDoubleVar(0.4, VRL_mr, source);
    }

    // The plies of the current case named name.
    static std::vector<Handle> PliesNamed(const char* name)
    {
        // Names need not be unique within a case, so this collects every match instead of stopping
        // at the first.
        std::vector<Handle> plies;
        for (Handle ply : ChildrenOf(CurrentCase, IT_PLY))
            if (std::strcmp(GetItemStringVar(VRP_Name, ply), name) == 0)
                plies.push_back(ply);
        return plies;
    }

    Handle carbon = nullptr;
    Handle glass = nullptr;
    Handle source = nullptr;
};

TEST_F(DegradedCopyTest, EveryLayerGetsAPlyCopyOfItsOwn)
{
    Handle copy = CreateDegradedVirtualLaminate(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), copy);
    EXPECT_STREQ(GetItemStringVar(VRL_Name, copy), "DLF_LAMVIRT");
    EXPECT_EQ(copy->parent, CurrentCase);
    EXPECT_EQ(GetItemDoubleVar(VRL_Tr, copy), 23.0);
    EXPECT_EQ(GetItemDoubleVar(VRL_mr, copy), 0.4);

    std::vector<Handle> sourceLayers = Stack(source);
    std::vector<Handle> layers = Stack(copy);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(GetItemIntVar(copy, VRL_n), 3);
    // In stack order; carbon stands twice because layers 0 and 2 share it.
    const Handle originals[] = {carbon, glass, carbon};
    std::vector<Handle> copies;
    for (int i = 0; i < 3; ++i) {
        std::string what = "layer " + std::to_string(i);
        EXPECT_EQ(GetItemDoubleVar(VRY_Lt, layers[i]), GetItemDoubleVar(VRY_Lt, sourceLayers[i])) << what;
        EXPECT_EQ(GetItemDoubleVar(VRY_Ltheta, layers[i]), GetItemDoubleVar(VRY_Ltheta, sourceLayers[i])) << what;
        Handle ply = GetItemPtrVar(VRY_LhPly, layers[i]);
        ASSERT_NE(ply, nullptr) << what;
        // The handle must differ while E_1 below is equal: a separate ply with the same constants,
        // named by layer index, such as DLF_PLYVIRT2 for the last layer.
        EXPECT_NE(ply, originals[i]) << what;
        EXPECT_EQ(ply->parent, CurrentCase) << what;
        EXPECT_EQ(std::string(GetItemStringVar(VRP_Name, ply)), "DLF_PLYVIRT" + std::to_string(i)) << what;
        EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), GetItemDoubleVar(VRP_E_1, originals[i])) << what;
        copies.push_back(ply);
    }
    EXPECT_NE(copies[0], copies[2]); // two layers of one ply: two copies
    // The copy's stiffness is that of the source.
    SetCurrentItem(source);
    ASSERT_EQ(LamCalc2DStiff(0.0), 1);
    // Read before the copy is analysed, because GetCurrentItem(IT_LAMRES) gives the copy's result
    // afterwards.
    double sourceA11 = GetItemDoubleVar(VRL_SA_11, GetCurrentItem(IT_LAMRES));
    SetCurrentItem(copy);
    ASSERT_EQ(LamCalc2DStiff(0.0), 1);
    EXPECT_EQ(GetItemDoubleVar(VRL_SA_11, GetCurrentItem(IT_LAMRES)), sourceA11);

    LamDeleteWithPlies(copy);
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_LAMINATE), std::vector<Handle>{source});
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_PLY), (std::vector<Handle>{carbon, glass}));
    // The deletion must not reach through to the source, whose middle layer still refers to the
    // original glass ply.
    EXPECT_EQ(GetItemPtrVar(VRY_LhPly, Stack(source)[1]), glass);
}

TEST_F(DegradedCopyTest, ACopyInsideACopyKeepsItsOwnPlies)
{
    Handle outer = CreateDegradedVirtualLaminate(source);
    std::vector<Handle> outerPlies = ChildrenOf(CurrentCase, IT_PLY);
    // Copying the copy makes the names collide: both sets are numbered from DLF_PLYVIRT0, so a
    // layer linked by name could end up with a ply of the other set.
    Handle inner = CreateDegradedVirtualLaminate(outer);
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(PliesNamed("DLF_PLYVIRT0").size(), 2u);
    for (int i = 0; i < 3; ++i) {
        Handle innerPly = GetItemPtrVar(VRY_LhPly, Stack(inner)[i]);
        EXPECT_NE(innerPly, GetItemPtrVar(VRY_LhPly, Stack(outer)[i])) << i;
        EXPECT_NE(innerPly, nullptr) << i;
    }
    LamDeleteWithPlies(inner);
    // outerPlies holds carbon, glass and then the three copies, which is why layer i of the outer
    // laminate is checked against entry 2 + i.
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_PLY), outerPlies);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetItemPtrVar(VRY_LhPly, Stack(outer)[i]), outerPlies[2 + i]) << i;
}

TEST_F(DegradedCopyTest, ALayerWithoutPlyGetsNone)
{
    SetItemHandleVar(VRY_LhPly, Stack(source)[1], nullptr);
    MakePly("DLF_PLYVIRT1"); // never taken for the layer
    // Counted after the decoy ply is made. Layers 0 and 2 still have plies, so the copy adds two,
    // and the middle layer must stay null although a ply of its would-be name exists.
    size_t plies = ChildrenOf(CurrentCase, IT_PLY).size();
    Handle copy = CreateDegradedVirtualLaminate(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_PLY).size(), plies + 2);
    EXPECT_EQ(GetItemPtrVar(VRY_LhPly, Stack(copy)[1]), nullptr);
    EXPECT_STREQ(GetItemStringVar(VRL_SMClassif, copy), "-");
}

TEST_F(DegradedCopyTest, NothingWithoutALaminate)
{
    // A null source must leave no half-made laminate behind and must not move the current laminate
    // away from the source.
    size_t laminates = ChildrenOf(CurrentCase, IT_LAMINATE).size();
    EXPECT_EQ(CreateDegradedVirtualLaminate(nullptr), nullptr);
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_LAMINATE).size(), laminates);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), source);
}

} // namespace
