// Tests of the layer profile tree: the laminate's effective conductivities and
// the temperature and moisture profiles through its thickness, against values
// worked out by hand (layers in parallel in the plane, in series through the
// thickness).
#include "laminate/laminate_fixture.h"

#include <memory>

namespace {

// Fixture for conductivities and profiles. A test makes its plies, stacks them into a new current
// laminate, and then reads either the current IT_LAMRES item after LamCalcConductivity or the
// interface values of a profile tree. Plies come before the laminate that names them, and surface
// values before the profile that reads them.
class ProfileTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        options = GetCurrentItem(IT_GENERAL);
        // Conductivities are computed at this angle, so a test that sets none gets its result at
        // theta 0.
        SetItemDoubleVar(0.0, VRG_LamAngle, options);
    }

    // A ply 1 thick with the conductivities (DBL_MAX: undefined).
    static Handle ConductivePly(const char* name, double lambda1, double lambda2, double lambda3)
    {
        // The last number is the thickness. At 1, a layer's resistance t / lambda_3 is simply 1 /
        // lambda_3.
        Handle ply = MakePly(name, {181e9, 10.3e9, 7.17e9, 0.28, 1.0});
        SetItemDoubleVar(lambda1, VRP_lambda_1, ply);
        SetItemDoubleVar(lambda2, VRP_lambda_2, ply);
        SetItemDoubleVar(lambda3, VRP_lambda_3, ply);
        return ply;
    }

    // A new current laminate of the layers (ply name, angle), each of its
    // ply's thickness, with its stack built.
    static Handle Laminate(const std::vector<std::pair<const char*, double>>& layers)
    {
        Handle laminate = MakeLaminate();
        // Layers name their ply, so the plies must have been made before this runs.
        for (const auto& [ply, angle] : layers)
            Layer(ply, angle);
        RebuildLaminateLayers(1, 0);
        return laminate;
    }

    // The surface values are not tied to a laminate: they stay set when a test goes on to build a
    // second one.
    static void SetEnvironment(double tTop, double tBottom, double mTop, double mBottom)
    {
        SetDoubleVar(VRC_Env_Temp_top, tTop);
        SetDoubleVar(VRC_Env_Temp_bottom, tBottom);
        SetDoubleVar(VRC_Env_Moist_top, mTop);
        SetDoubleVar(VRC_Env_Moist_bottom, mBottom);
    }

    // Compares one value per interface, top surface first, so n layers need n + 1 expected values.
    // The tolerance is absolute up to a magnitude of 1 and relative above it, which lets the same
    // check take DBL_MAX. A failed assertion leaves only this helper, not the calling test.
    static void ExpectProfile(const TreeNode* root, int kind, const std::vector<double>& expected,
                              const std::string& what)
    {
        const double* values = LayerProfileValues(root, kind);
        ASSERT_NE(values, nullptr) << what;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(values[i], expected[i], 1e-12 * std::fmax(1.0, std::fabs(expected[i])))
                << what << " interface " << i;
    }

    using Tree = std::unique_ptr<TreeNode, void (*)(TreeNode*)>;

    // The returned pointer owns the whole tree. LamBuildMoistProfile later adds its values to that
    // same tree, so one release covers both profiles.
    static Tree TempProfile(Handle laminate)
    {
        return Tree(LamBuildTempProfile(laminate), FreeLayerProfileTree);
    }

    Handle options = nullptr;
};

TEST_F(ProfileTest, ConductivitiesOfACrossPlyAndOfLayersInSeries)
{
    ConductivePly("A", 5.0, 1.0, 1.0);
    ConductivePly("B", 5.0, 1.0, 3.0);
    Handle crossPly = Laminate({{"A", 0.0}, {"A", 90.0}});
    LamCalcConductivity();
    Handle result = GetCurrentItem(IT_LAMRES);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRL_theta, result), 0.0);
    EXPECT_EQ(result->parent, crossPly);
    // Half the thickness conducts 5 along x and half conducts 1, in parallel: (5 + 1) / 2 = 3.
    // Along y the roles swap, with the same mean.
    EXPECT_NEAR(GetItemDoubleVar(VRL_lambda_x, result), 3.0, 1e-12);
    EXPECT_NEAR(GetItemDoubleVar(VRL_lambda_y, result), 3.0, 1e-12);
    EXPECT_NEAR(GetItemDoubleVar(VRL_lambda_xy, result), 0.0, 1e-12);
    EXPECT_NEAR(GetItemDoubleVar(VRL_lambda_z, result), 1.0, 1e-12);

    // 2 / (1/1 + 1/3) through the thickness; at a laminate angle of 30 the
    // two 0-degree layers turn as one: 5 cos^2 + 1 sin^2 along x.
    Laminate({{"A", 0.0}, {"B", 0.0}});
    SetItemDoubleVar(30.0, VRG_LamAngle, options);
    LamCalcConductivity();
    // The result has to be fetched again, since the earlier handle belongs to the cross-ply.
    result = GetCurrentItem(IT_LAMRES);
    EXPECT_EQ(GetItemDoubleVar(VRL_theta, result), 30.0);
    EXPECT_NEAR(GetItemDoubleVar(VRL_lambda_z, result), 1.5, 1e-12);
    EXPECT_NEAR(GetItemDoubleVar(VRL_lambda_x, result), 5.0 * 0.75 + 0.25, 1e-12);
    EXPECT_NEAR(GetItemDoubleVar(VRL_lambda_y, result), 5.0 * 0.25 + 0.75, 1e-12);
    // The coupling term is (5 - 1) sin 30 cos 30, with sin 30 cos 30 = sqrt(3) / 4, about 1.732.
    EXPECT_NEAR(GetItemDoubleVar(VRL_lambda_xy, result), std::sqrt(3.0) / 4.0 * 4.0, 1e-12);
}

TEST_F(ProfileTest, AnInvalidConductivityLeavesItsLaminateValueAsItWas)
{
    ConductivePly("A", 5.0, 1.0, 1.0);
    ConductivePly("U", 5.0, 1.0, DBL_MAX);
    ConductivePly("V", 5.0, DBL_MAX, 2.0);
    struct Row {
        const char* second;
        bool inPlaneWritten;
        bool throughWritten;
    };
    // One undefined ply is enough to block a value, though A is fully defined. U lacks only
    // lambda_3 and blocks the through-thickness value; V lacks lambda_2 and blocks the in-plane
    // ones.
    const Row rows[] = {{"U", true, false}, {"V", false, true}};
    for (const Row& row : rows) {
        Laminate({{"A", 0.0}, {row.second, 0.0}});
        SetItemDoubleVar(0.0, VRG_LamAngle, options);
        // The result is made beforehand at the angle of the options, so the calculation writes
        // into this item. The planted -7 is a value no conductivity here can take, so it survives
        // only where nothing was written.
        Handle result = CreateStoreItem(IT_LAMRES);
        SetItemDoubleVar(0.0, VRL_theta, result);
        for (int var : {VRL_lambda_x, VRL_lambda_y, VRL_lambda_xy, VRL_lambda_z})
            SetItemDoubleVar(-7.0, var, result);
        LamCalcConductivity();
        EXPECT_EQ(GetItemDoubleVar(VRL_lambda_x, result) != -7.0, row.inPlaneWritten) << row.second;
        EXPECT_EQ(GetItemDoubleVar(VRL_lambda_xy, result) != -7.0, row.inPlaneWritten) << row.second;
        EXPECT_EQ(GetItemDoubleVar(VRL_lambda_z, result) != -7.0, row.throughWritten) << row.second;
    }
}

TEST_F(ProfileTest, TemperatureDropsByResistanceAndMoistureByThickness)
{
    ConductivePly("A", 5.0, 1.0, 1.0);
    ConductivePly("B", 5.0, 1.0, 3.0);
    // Made directly because ConductivePly fixes the thickness at 1. Only lambda_3 matters to the
    // temperature profile.
    Handle ply3 = MakePly("C", {181e9, 10.3e9, 7.17e9, 0.28, 3.0});
    SetItemDoubleVar(3.0, VRP_lambda_3, ply3);
    SetEnvironment(100.0, 0.0, 0.0, 1.0);

    Handle twoLayers = Laminate({{"A", 0.0}, {"B", 0.0}});
    Tree root = TempProfile(twoLayers);
    ASSERT_NE(root, nullptr);
    // The return value is the number of layers, one less than the number of interfaces.
    EXPECT_EQ(LamBuildMoistProfile(root.get()), 2);
    // Resistances 1 and 1/3: the first layer takes three quarters of the drop.
    ExpectProfile(root.get(), PROFILE_TEMPERATURE, {100.0, 25.0, 0.0}, "temperature");
    // Moisture ignores the conductivities: equal thicknesses put the middle interface at one half,
    // although the temperature there has already fallen by 75.
    ExpectProfile(root.get(), PROFILE_MOISTURE, {0.0, 0.5, 1.0}, "moisture");

    // Thicknesses 1 and 3: equal resistances, moisture a quarter down.
    Handle unequal = Laminate({{"A", 0.0}, {"C", 0.0}});
    // The assignment frees the tree of the first laminate.
    root = TempProfile(unequal);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(LamBuildMoistProfile(root.get()), 2);
    ExpectProfile(root.get(), PROFILE_TEMPERATURE, {100.0, 50.0, 0.0}, "temperature, unequal");
    ExpectProfile(root.get(), PROFILE_MOISTURE, {0.0, 0.25, 1.0}, "moisture, unequal");
}

TEST_F(ProfileTest, AnUnknownThroughConductivitySharesTheDropByThickness)
{
    ConductivePly("A", 5.0, 1.0, 1.0);
    Handle ply = MakePly("U", {181e9, 10.3e9, 7.17e9, 0.28, 3.0});
    SetItemDoubleVar(DBL_MAX, VRP_lambda_3, ply);
    SetEnvironment(80.0, 0.0, 0.5, 0.5);
    Handle laminate = Laminate({{"A", 0.0}, {"U", 0.0}});
    Tree root = TempProfile(laminate);
    ASSERT_NE(root, nullptr);
    LamBuildMoistProfile(root.get());
    // The first layer is 1 of a total thickness of 4, so it takes 80 / 4 = 20 of the drop.
    ExpectProfile(root.get(), PROFILE_TEMPERATURE, {80.0, 60.0, 0.0}, "temperature");
    ExpectProfile(root.get(), PROFILE_MOISTURE, {0.5, 0.5, 0.5}, "moisture");
    // The ply itself is not touched.
    EXPECT_EQ(GetItemDoubleVar(VRP_lambda_3, ply), DBL_MAX);
}

TEST_F(ProfileTest, UndefinedSurfaceValuesGiveAnUndefinedProfile)
{
    ConductivePly("A", 5.0, 1.0, 1.0);
    // Each profile lacks just one surface value, the top one for temperature and the bottom one
    // for moisture. That makes every interface undefined, including the surface whose value is
    // known.
    SetEnvironment(DBL_MAX, 20.0, 0.1, DBL_MAX);
    Handle laminate = Laminate({{"A", 0.0}, {"A", 0.0}});
    Tree root = TempProfile(laminate);
    ASSERT_NE(root, nullptr);
    LamBuildMoistProfile(root.get());
    ExpectProfile(root.get(), PROFILE_TEMPERATURE, {DBL_MAX, DBL_MAX, DBL_MAX}, "temperature");
    ExpectProfile(root.get(), PROFILE_MOISTURE, {DBL_MAX, DBL_MAX, DBL_MAX}, "moisture");
}

TEST_F(ProfileTest, ALaminateWithoutLayersHasTheBottomMoistureOnly)
{
    // Four different values show which surface the single interface reports: the top one for
    // temperature, the bottom one for moisture.
    SetEnvironment(30.0, 10.0, 0.2, 0.7);
    Handle laminate = MakeLaminate();
    Tree root = TempProfile(laminate);
    ASSERT_NE(root, nullptr);
    // Zero here still comes with a moisture value written to the root; a null root also returns
    // zero.
    EXPECT_EQ(LamBuildMoistProfile(root.get()), 0);
    ExpectProfile(root.get(), PROFILE_MOISTURE, {0.7}, "moisture");
    ExpectProfile(root.get(), PROFILE_TEMPERATURE, {30.0}, "temperature");
    EXPECT_EQ(LamBuildTempProfile(nullptr), nullptr);
    EXPECT_EQ(LamBuildMoistProfile(nullptr), 0);
    EXPECT_EQ(LayerProfileValues(nullptr, PROFILE_TEMPERATURE), nullptr);
}

} // namespace
