// Tests of the laminate type text (solid, sandwich, mixed, with the kinds of
// its layers) and of the symmetry tests of a lay-up.
#include "laminate/laminate_fixture.h"

namespace {

// Physical classes of plies.
constexpr int HOMOGENEOUS_CORE = 1, HONEYCOMB_CORE = 2, HOMOGENEOUS = 3, REINFORCED = 4, ADHESIVE = 5,
              METAL_CORE = 6;

// Checks how a lay-up is classed, by its type text and by its symmetry. The fixture makes one ply
// for each kind of layer, and TypeOf lays up the same laminate anew for each case, rebuilding the
// stack before it reads the text. CountLayerKinds is tested on plain arrays of physical classes.
// SymmetryTest, further down, needs no laminate: it hands arrays of angles, plies and thicknesses
// straight to the functions.
class LaminateTypeTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        struct Kind {
            const char* name;
            int physical;
            int mechanical;
        };
        // HC and HC2 have equal classes but are different plies, and IsoHC differs from HC only in
        // its mechanical class. The sandwich cases below depend on these differences.
        const Kind kinds[] = {{"R", REINFORCED, 4},       {"H", HOMOGENEOUS, 1},     {"Adh", ADHESIVE, 1},
                              {"HC", HONEYCOMB_CORE, 4},  {"HC2", HONEYCOMB_CORE, 4}, {"Foam", HOMOGENEOUS_CORE, 1},
                              {"IsoHC", HONEYCOMB_CORE, 1}, {"Metal", METAL_CORE, 1}};
        for (const Kind& kind : kinds) {
            Handle ply = MakePly(kind.name);
            SetItemIntVar(VRP_Physical, kind.physical, ply);
            SetItemIntVar(VRP_Mechanical, kind.mechanical, ply);
        }
        laminate = MakeLaminate();
    }

    std::string TypeOf(const std::vector<std::pair<const char*, double>>& layers)
    {
        // ChildrenOf returns a list of its own, so deleting records does not disturb the loop.
        for (Handle record : ChildrenOf(laminate, IT_FLAYER))
            DeleteStoreItem(record);
        // Layer adds to the current laminate, so this one is made current before the new records
        // are added.
        SetCurrentItem(laminate);
        for (const auto& [ply, angle] : layers)
            Layer(ply, angle);
        // The type is read from the stack, which has to follow the formal layers just replaced.
        RebuildLaminateLayers(1, 0);
        return GetCurrentLaminateTypeText();
    }

    Handle laminate = nullptr;
};

TEST_F(LaminateTypeTest, TypeTextsOfTheTextbookCases)
{
    struct Case {
        std::vector<std::pair<const char*, double>> layers;
        const char* text;
    };
    // A sandwich needs one uniform core between faces, so a core on the outside, two cores apart
    // or two core plies make the text Mixed. Turning part of the core by 90 degrees also does so
    // for HC, but not for IsoHC. The kinds come in a fixed order, whatever the stacking: Foam lies
    // above HC yet is named last. With a metal core no other kind is named.
    const Case cases[] = {
        {{{"R", 0}, {"HC", 0}, {"R", 0}}, "Sandwich;Reinforced;Honeycomb core"},
        {{{"HC", 0}, {"R", 0}, {"R", 0}}, "Mixed;Reinforced;Honeycomb core"},
        {{{"R", 0}, {"R", 0}, {"HC", 0}}, "Mixed;Reinforced;Honeycomb core"},
        {{{"R", 0}, {"HC", 0}, {"HC", 0}, {"HC", 90}, {"R", 0}}, "Mixed;Reinforced;Honeycomb core"},
        {{{"R", 0}, {"IsoHC", 0}, {"IsoHC", 0}, {"IsoHC", 90}, {"R", 0}}, "Sandwich;Reinforced;Honeycomb core"},
        {{{"R", 0}, {"HC", 0}, {"HC2", 0}, {"R", 0}}, "Mixed;Reinforced;Honeycomb core"},
        {{{"R", 0}, {"HC", 0}, {"R", 0}, {"HC", 0}, {"R", 0}}, "Mixed;Reinforced;Honeycomb core"},
        {{{"R", 0}, {"Foam", 0}, {"HC", 0}, {"R", 0}}, "Mixed;Reinforced;Honeycomb core;Homogeneous core"},
        {{{"R", 0}, {"Metal", 0}, {"HC", 0}, {"R", 0}}, "Sandwich;Metal core"},
        {{{"H", 0}, {"H", 0}}, "Solid;Homogeneous"},
        {{{"R", 0}, {"Adh", 0}, {"R", 0}}, "Solid;Reinforced;Adhesive"},
        {{{"Foam", 0}}, "Mixed;Homogeneous core"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypeOf(c.layers), c.text);
}

TEST_F(LaminateTypeTest, TypeTextBuildsAMissingStack)
{
    // Only formal layers are added here, with no call that builds the stack.
    Layer("R", 0);
    Layer("HC", 0);
    Layer("R", 0);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAYER), 0);
    // Asking for the text builds the stack on the way.
    EXPECT_EQ(GetCurrentLaminateTypeText(), "Sandwich;Reinforced;Honeycomb core");
    // With no current laminate the text is empty.
    ClearCurrentItem(IT_LAMINATE);
    EXPECT_EQ(GetCurrentLaminateTypeText(), "");
}

TEST(CountLayerKinds, CountsAndFlags)
{
    int faces, homogeneous, honeycomb, metal;
    // The faces are the classes 4, 5 and 3, so adhesive counts as one. The last two values, 0 and
    // 7, are no known class and add neither a flag nor a count.
    const int kinds[] = {4, 2, 5, 3, 1, 0, 7};
    EXPECT_EQ(CountLayerKinds(&faces, &homogeneous, &honeycomb, &metal, kinds, 7),
              LK_REINFORCED | LK_HONEYCOMB_CORE | LK_ADHESIVE | LK_HOMOGENEOUS | LK_HOMOGENEOUS_CORE);
    EXPECT_EQ(faces, 3);
    EXPECT_EQ(homogeneous, 1);
    EXPECT_EQ(honeycomb, 1);
    EXPECT_EQ(metal, 0);
    const int withMetal[] = {4, 2, 6, 2, 4};
    // A metal core overrides the rest: its flag is returned alone and the faces are set back to 0,
    // although a class 4 came first.
    EXPECT_EQ(CountLayerKinds(&faces, &homogeneous, &honeycomb, &metal, withMetal, 5), LK_METAL_CORE);
    EXPECT_EQ(faces, 0);
    EXPECT_EQ(honeycomb, 1) << "the count stops at the metal core";
    EXPECT_EQ(metal, 1);
}

// ---------------------------------------------------------------------------
// Symmetry tests
// ---------------------------------------------------------------------------

class SymmetryTest : public LaminateTest {
protected:
    // The three arrays of a lay-up of one ply and thickness, with the
    // exceptions the case names.
    struct Layup {
        // Sets the number of layers; the other two lists must be as long as this one unless they
        // are empty.
        std::vector<double> angles;
        std::vector<int> plyIndex = {};       // empty: all ply 0
        std::vector<double> thicknesses = {}; // empty: all 1
    };

    int Evaluate(const Layup& layup, int (*test)(const Array*, const Array*, const Array*))
    {
        // Two plies, so an entry of plyIndex may only be 0 or 1.
        Handle plies[2] = {MakePly("P"), MakePly("Q")};
        std::vector<Handle> handles;
        // A copy, since it is filled up with 1.0 for each layer when the case gives no
        // thicknesses.
        std::vector<double> thicknesses = layup.thicknesses;
        for (int i = 0; i < static_cast<int>(layup.angles.size()); ++i) {
            handles.push_back(plies[layup.plyIndex.empty() ? 0 : layup.plyIndex[i]]);
            if (layup.thicknesses.empty())
                thicknesses.push_back(1.0);
        }
        Array* angles = Doubles(layup.angles);
        Array* plyArray = Handles(handles);
        Array* thicknessArray = Doubles(thicknesses);
        // The tested function only reads the arrays; they belong to this method, which deletes
        // them before it returns.
        int result = test(angles, plyArray, thicknessArray);
        DeleteArray(&angles);
        DeleteArray(&plyArray);
        DeleteArray(&thicknessArray);
        return result;
    }
};

TEST_F(SymmetryTest, ClassifyLayupSymmetryBits)
{
    struct Case {
        const char* label;
        Layup layup;
        int bits;
    };
    // The result is a sum of the bits 1, 2 and 4: 5 is 4 + 1 and 6 is 4 + 2. Giving the second
    // layer of 0/90 another ply or thickness takes the result from 5 to 0. A lay-up without layers
    // has nothing that breaks a rule and gets all three bits.
    const Case cases[] = {
        {"0/90", {{0, 90}}, 5},
        {"90/0", {{90, 0}}, 5},
        {"45/-45", {{45, -45}}, 6},
        {"0/90/0", {{0, 90, 0}}, 6},
        {"30/30", {{30, 30}}, 0},
        {"0/90 of two plies", {{0, 90}, {0, 1}}, 0},
        {"0/90 of two thicknesses", {{0, 90}, {}, {1, 2}}, 0},
        {"30/0/90/-30", {{30, 0, 90, -30}}, 4},
        {"no layers", {{}}, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Evaluate(c.layup, ClassifyLayupSymmetry), c.bits) << c.label;
}

TEST_F(SymmetryTest, SymmetricNeedsExactMirrors)
{
    EXPECT_EQ(Evaluate({{0, 45, 45, 0}}, IsSymmetricLayup), 1);
    // A thickness differing by a millionth already breaks the symmetry.
    EXPECT_EQ(Evaluate({{0, 45, 45, 0}, {}, {1, 1, 1, 1.000001}}, IsSymmetricLayup), 0);
    // The angles still mirror, but the second layer is of ply Q and its mirror, the third, of ply
    // P.
    EXPECT_EQ(Evaluate({{0, 45, 45, 0}, {0, 1, 0, 0}}, IsSymmetricLayup), 0);
    EXPECT_EQ(Evaluate({{0, 45, -45, 0}}, IsSymmetricLayup), 0);
    // A single layer is its own mirror, and an empty lay-up has no pair that could differ.
    EXPECT_EQ(Evaluate({{30}}, IsSymmetricLayup), 1);
    EXPECT_EQ(Evaluate({{}}, IsSymmetricLayup), 1);
}

TEST(IsCrossPlyLayup, OnlyZeroAndNinety)
{
    Array* angles = CreateArray(0, SK_DBL_TBL);
    // An empty list counts as cross-ply, as it holds no other angle.
    EXPECT_EQ(IsCrossPlyLayup(angles), 1);
    for (double angle : {0.0, 90.0, 90.0})
        SetDoubleArrayElem(angles->count, angles, angle);
    EXPECT_EQ(IsCrossPlyLayup(angles), 1);
    // -90 is not taken as 90, although it is the same fibre direction.
    SetDoubleArrayElem(angles->count, angles, -90.0);
    EXPECT_EQ(IsCrossPlyLayup(angles), 0);
    DeleteArray(&angles);
}

} // namespace
