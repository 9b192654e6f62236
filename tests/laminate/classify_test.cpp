// Tests of the laminate classification (type bits, faces and core of a
// sandwich) and of the virtual laminates: face laminates, faces-only
// laminates, copies of a stack, and that they are gone afterwards while a
// user laminate of the same name stays.
#include "laminate/laminate_fixture.h"

#include <bit>
#include <cstdint>

namespace {

// Small laminates are built from seven one-letter plies of different physical class, a
// classification or virtual-laminate function runs on them, and its outcome is read back from
// store variables. The plies are made in the base fixture, so layer lists can name them; the
// derived fixture adds three laminates whose handles the later checks of the whole laminate list
// rely on. Expected face values come from ordinary laminates of the same layers. The functions act
// on the current laminate or change it, so the order of building, selecting and calling matters.
constexpr double MM = 1e-3;

// Physical classes of a ply (VRP_Physical).
constexpr int HomogeneousCore = 1, HoneycombCore = 2, Homogeneous = 3, Reinforced = 4, Adhesive = 5, MetalCore = 6;

// A soft isotropic core material.
constexpr PlyConstants Foam = {0.1e9, 0.1e9, 0.04e9, 0.25, 10 * MM};

// Base fixture. Its static helpers turn a list of layers into a finished laminate and read results
// back; the plies those lists name exist before a test body starts.
class ClassifyTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        // R alone has the stiff carbon constants. The other six share Foam, so they differ in
        // nothing but name and physical class, and a different classification among them can come
        // from the class alone. N has class 0, which is none of the classes above.
        MakeClassPly("R", Reinforced, CarbonEpoxy);
        MakeClassPly("H", Homogeneous, Foam);
        MakeClassPly("C", HomogeneousCore, Foam);
        MakeClassPly("HC", HoneycombCore, Foam);
        MakeClassPly("A", Adhesive, Foam);
        MakeClassPly("M", MetalCore, Foam);
        MakeClassPly("N", 0, Foam);
    }

    // A ply of the physical class with thermal and moisture expansion.
    static Handle MakeClassPly(const char* name, int physical, const PlyConstants& k)
    {
        Handle ply = MakePly(name, k);
        SetItemIntVar(VRP_Physical, physical, ply);
        // The face test demands that the alpha and beta values of its top reference laminate are
        // defined, so the ply gets expansion coefficients here. They differ between the two ply
        // directions, which makes the laminate values depend on the layup.
        SetItemDoubleVar(0.02e-6, VRP_alpha_1, ply);
        SetItemDoubleVar(22.5e-6, VRP_alpha_2, ply);
        SetItemDoubleVar(0.0, VRP_beta_1, ply);
        SetItemDoubleVar(0.6, VRP_beta_2, ply);
        return ply;
    }

    // One layer: ply name, thickness in metres, angle in degrees. The thickness comes before the
    // angle here, while Layer() takes the angle first; Build swaps them.
    struct LayerSpec {
        const char* ply;
        double t;
        double theta;
    };

    // A finished laminate of the layers; current afterwards.
    static Handle Build(const char* name, const std::vector<LayerSpec>& layers)
    {
        Handle laminate = MakeLaminate(name);
        for (const LayerSpec& layer : layers)
            Layer(layer.ply, layer.theta, layer.t);
        // The stop mark ends the layup. Layer and Mark are given no laminate handle, so nothing
        // may make another laminate current between MakeLaminate and this call.
        Mark(MOD_STOP);
        return laminate;
    }

    // The tests compare this list with the order in which the laminates were made, so the newest
    // one is expected at back().
    static std::vector<Handle> Laminates()
    {
        return ChildrenOf(CurrentCase, IT_LAMINATE);
    }

    // Finds the first result whose angle equals theta exactly, or gives nullptr. There is no
    // tolerance, so pass the angle as the result stores it: a request for 200 degrees, for
    // example, is found under 0.
    static Handle ResultAt(Handle laminate, double theta)
    {
        for (Handle result : ChildrenOf(laminate, IT_LAMRES))
            if (GetItemDoubleVar(VRL_theta, result) == theta)
                return result;
        return nullptr;
    }

    // The result of a reference laminate of the layers at theta, computed
    // the ordinary way.
    static Handle ReferenceResult(const char* name, const std::vector<LayerSpec>& layers, double theta)
    {
        // LamCalc2DAll takes only an angle, so it relies on Build leaving the new laminate
        // current. The reference laminate stays in the store afterwards; checks of the laminate
        // list have to come before this call.
        Handle laminate = Build(name, layers);
        LamCalc2DAll(theta);
        return ResultAt(laminate, theta);
    }

    // Angles in stack order, first layer first, so one vector comparison checks the number of
    // layers, their order and their angles.
    static std::vector<double> StackAngles(Handle laminate)
    {
        std::vector<double> angles;
        for (Handle layer : Stack(laminate))
            angles.push_back(GetItemDoubleVar(VRY_Ltheta, layer));
        return angles;
    }
};

// ---------------------------------------------------------------------------
// Classification
// ---------------------------------------------------------------------------

TEST_F(ClassifyTest, TypeBitsFacesAndCoreOfLayups)
{
    // lastTop and firstBottom are zero-based stack indices of the layers next to the core, and -1
    // means there is none. With a metal core at the bottom of two layers, firstBottom is 2, one
    // past the last layer, and hBottom is 0; with the metal core on top, lastTop is -1 and
    // firstBottom is 1.
    struct Case {
        const char* label;
        std::vector<LayerSpec> layers;
        int type;
        int lastTop, firstBottom;
        double hTop, hCore, hBottom; // mm
    };
    // Thicknesses add up per block: in the adhesive row the core is 0.5 + 10 + 0.5 = 11 mm, and in
    // the thick-face row H and R give 1 + 1 = 2 mm on either side. An outermost core makes a
    // sandwich only in the metal rows; the C and HC rows with a core outside are mixed, without
    // faces or thicknesses.
    const Case cases[] = {
        {"reinforced only", {{"R", 1 * MM, 0}, {"R", 1 * MM, 90}}, LT_SOLID, -1, -1, 0, 0, 0},
        {"homogeneous only", {{"H", 2 * MM, 0}}, LT_SOLID, -1, -1, 0, 0, 0},
        {"homogeneous core", {{"R", 1 * MM, 0}, {"C", 10 * MM, 0}, {"R", 1 * MM, 0}},
         LT_SANDWICH | LT_SANDW_HM, 0, 2, 1, 10, 1},
        {"honeycomb core", {{"R", 1 * MM, 0}, {"HC", 10 * MM, 0}, {"R", 1 * MM, 0}},
         LT_SANDWICH | LT_SANDW_HC, 0, 2, 1, 10, 1},
        {"metal core", {{"R", 1 * MM, 0}, {"M", 10 * MM, 0}, {"R", 2 * MM, 0}},
         LT_SANDWICH | LT_SANDW_METAL, 0, 2, 1, 10, 2},
        {"metal core at the bottom", {{"R", 1 * MM, 0}, {"M", 10 * MM, 0}},
         LT_SANDWICH | LT_SANDW_METAL, 0, 2, 1, 10, 0},
        {"metal core at the top", {{"M", 10 * MM, 0}, {"R", 1 * MM, 0}}, LT_SANDWICH | LT_SANDW_METAL, -1, 1, 0, 10, 1},
        {"two-layer core block", {{"R", 1 * MM, 0}, {"C", 5 * MM, 0}, {"C", 5 * MM, 0}, {"R", 1 * MM, 0}},
         LT_SANDWICH | LT_SANDW_HM, 0, 3, 1, 10, 1},
        {"adhesive counts as core",
         {{"R", 1 * MM, 0}, {"A", 0.5 * MM, 0}, {"C", 10 * MM, 0}, {"A", 0.5 * MM, 0}, {"R", 2 * MM, 0}},
         LT_SANDWICH | LT_SANDW_HM, 0, 4, 1, 11, 2},
        {"unclassified layer counts as core", {{"R", 1 * MM, 0}, {"N", 1 * MM, 0}, {"C", 10 * MM, 0}, {"R", 1 * MM, 0}},
         LT_SANDWICH | LT_SANDW_HM, 0, 3, 1, 11, 1},
        {"thick faces",
         {{"H", 1 * MM, 0}, {"R", 1 * MM, 0}, {"C", 10 * MM, 0}, {"R", 1 * MM, 90}, {"H", 1 * MM, 0}},
         LT_SANDWICH | LT_SANDW_HM, 1, 3, 2, 10, 2},
        {"core on top", {{"C", 10 * MM, 0}, {"R", 1 * MM, 0}}, LT_MIXED, -1, -1, 0, 0, 0},
        {"core at the bottom", {{"R", 1 * MM, 0}, {"HC", 10 * MM, 0}}, LT_MIXED, -1, -1, 0, 0, 0},
        {"both core kinds", {{"R", 1 * MM, 0}, {"C", 5 * MM, 0}, {"HC", 5 * MM, 0}, {"R", 1 * MM, 0}},
         LT_MIXED, -1, -1, 0, 0, 0},
        {"two core blocks", {{"R", 1 * MM, 0}, {"C", 5 * MM, 0}, {"R", 1 * MM, 0}, {"C", 5 * MM, 0}, {"R", 1 * MM, 0}},
         LT_MIXED, -1, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Handle laminate = Build(c.label, c.layers);
        // Type 0 stands for not yet classified. Checking it first proves that the type read below
        // was set by LamClassify and not during the build.
        EXPECT_EQ(GetItemIntVar(laminate, VRL_iLaminateType), 0) << c.label << ": not classified after a rebuild";
        // A null handle selects the current laminate, which is the one Build has just finished.
        LamClassify(nullptr);
        EXPECT_EQ(GetItemIntVar(laminate, VRL_iLaminateType), c.type) << c.label;
        EXPECT_EQ(GetItemIntVar(laminate, VRL_iLastFaceT), c.lastTop) << c.label;
        EXPECT_EQ(GetItemIntVar(laminate, VRL_iFirstFaceB), c.firstBottom) << c.label;
        ExpectRelative(GetItemDoubleVar(VRL_h_t, laminate), c.hTop * MM, 1e-12, MM, std::string(c.label) + " h_t");
        ExpectRelative(GetItemDoubleVar(VRL_h_c, laminate), c.hCore * MM, 1e-12, MM, std::string(c.label) + " h_c");
        ExpectRelative(GetItemDoubleVar(VRL_h_b, laminate), c.hBottom * MM, 1e-12, MM, std::string(c.label) + " h_b");
    }
}

// P is built last and is therefore current while S is classified through its handle. The type must
// land on S alone, and P must be current again afterwards.
TEST_F(ClassifyTest, ClassifyingAnotherLaminateKeepsTheCurrentOne)
{
    Handle sandwich = Build("S", {{"R", 1 * MM, 0}, {"C", 10 * MM, 0}, {"R", 1 * MM, 0}});
    Handle solid = Build("P", {{"R", 1 * MM, 0}});
    ASSERT_EQ(GetCurrentItem(IT_LAMINATE), solid);
    LamClassify(sandwich);
    EXPECT_EQ(GetItemIntVar(sandwich, VRL_iLaminateType), LT_SANDWICH | LT_SANDW_HM);
    EXPECT_EQ(GetItemIntVar(solid, VRL_iLaminateType), 0);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), solid);

    // With no current laminate, a null handle leaves nothing to classify; the call must return
    // without making some laminate current.
    ClearCurrentItemTree(IT_LAMINATE);
    LamClassify(nullptr);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), nullptr);
}

// ---------------------------------------------------------------------------
// Virtual laminates
// ---------------------------------------------------------------------------

class FaceLaminateTest : public ClassifyTest {
protected:
    void SetUp() override
    {
        // Goes first, since it makes the plies R and C that the layer lists below refer to by
        // name.
        ClassifyTest::SetUp();
        // Users may name laminates like the virtual ones.
        userFace = Build("_V_Face", {{"R", 1 * MM, 30}});
        userBottom = Build("_V_Bot", {{"R", 1 * MM, 60}, {"R", 1 * MM, -60}});
        // Built last, so it is current when a test starts. The faces have different angles, which
        // lets the tests tell a top value from a bottom one.
        sandwich = Build("Sandwich", {{"R", T, 0},
                                      {"R", T, 90},
                                      {"C", 10 * MM, 0},
                                      {"R", T, 45},
                                      {"R", T, -45}});
    }

    static constexpr double T = 0.125e-3;
    // These two lists repeat layers 0 to 1 and 3 to 4 of the sandwich built in SetUp. They must
    // change together with it, or the reference laminates no longer match its faces.
    const std::vector<LayerSpec> TopFace = {{"R", T, 0}, {"R", T, 90}};
    const std::vector<LayerSpec> BottomFace = {{"R", T, 45}, {"R", T, -45}};
    Handle userFace = nullptr, userBottom = nullptr, sandwich = nullptr;
};

TEST_F(FaceLaminateTest, FaceValuesComeFromTheFacesAndTheFaceLaminatesAreGone)
{
    SetCurrentItem(sandwich);
    LamCreateFaceLaminates();
    Handle result = ResultAt(sandwich, 0.0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), sandwich);
    EXPECT_EQ(GetCurrentItem(IT_LAMRES), result);
    // Bit 64 of the status is set once the face values have been filled in; a solid laminate's
    // result keeps it clear.
    EXPECT_NE(GetItemIntVar(result, VRL_EgnCalcStat) & 64, 0);

    // This has to be checked before the reference laminates are built below, because those stay in
    // the list.
    EXPECT_EQ(Laminates(), (std::vector<Handle>{userFace, userBottom, sandwich}))
        << "the virtual laminates are deleted, the user's of the same names kept";
    // The layers of the user's laminates are checked too: a lookup by name could have reused or
    // refilled them while their handles stayed valid.
    EXPECT_EQ(StackAngles(userFace), std::vector<double>{30});
    EXPECT_EQ(StackAngles(userBottom), (std::vector<double>{60, -60}));

    Handle top = ReferenceResult("top", TopFace, 0.0);
    Handle bottom = ReferenceResult("bottom", BottomFace, 0.0);
    // First the variable of an ordinary laminate result, then the variable of the sandwich result
    // that receives it: _ts for the top face, _bs for the bottom face.
    const std::pair<int, int> topValues[] = {
        {VRL_E_k_0_x, VRL_E_k_0_x_ts},         {VRL_E_k_0_y, VRL_E_k_0_y_ts},
        {VRL_G_k_0_xy, VRL_G_k_0_xy_ts},       {VRL_nu_k_0_xy, VRL_nu_k_0_xy_ts},
        {VRL_alpha_k_0_x, VRL_alpha_k_0_x_ts}, {VRL_alpha_k_0_y, VRL_alpha_k_0_y_ts},
        {VRL_alpha_k_0_s, VRL_alpha_k_0_s_ts}, {VRL_beta_k_0_x, VRL_beta_k_0_x_ts},
        {VRL_beta_k_0_y, VRL_beta_k_0_y_ts},   {VRL_beta_k_0_s, VRL_beta_k_0_s_ts},
    };
    const std::pair<int, int> bottomValues[] = {
        {VRL_E_k_0_x, VRL_E_k_0_x_bs},         {VRL_E_k_0_y, VRL_E_k_0_y_bs},
        {VRL_G_k_0_xy, VRL_G_k_0_xy_bs},       {VRL_nu_k_0_xy, VRL_nu_k_0_xy_bs},
        {VRL_alpha_k_0_x, VRL_alpha_k_0_x_bs}, {VRL_alpha_k_0_y, VRL_alpha_k_0_y_bs},
        {VRL_alpha_k_0_s, VRL_alpha_k_0_s_bs}, {VRL_beta_k_0_x, VRL_beta_k_0_x_bs},
        {VRL_beta_k_0_y, VRL_beta_k_0_y_bs},   {VRL_beta_k_0_s, VRL_beta_k_0_s_bs},
    };
    for (const auto& [face, copied] : topValues) {
        // Undefined values are DBL_MAX, so two undefined ones would compare equal below; this line
        // rules that out.
        EXPECT_NE(GetItemDoubleVar(face, top), DBL_MAX) << GetVarName(face);
        // Exact equality is intended: the reference has the same plies, thicknesses and angles as
        // the face, so the same calculation must give the same number.
        EXPECT_EQ(GetItemDoubleVar(copied, result), GetItemDoubleVar(face, top)) << GetVarName(copied);
    }
    for (const auto& [face, copied] : bottomValues)
        EXPECT_EQ(GetItemDoubleVar(copied, result), GetItemDoubleVar(face, bottom)) << GetVarName(copied);
    // Guards against both sets being taken from one face: 0/90 has fibres along x, 45/-45 has
    // none, so their E_x cannot agree.
    EXPECT_NE(GetItemDoubleVar(VRL_E_k_0_x_ts, result), GetItemDoubleVar(VRL_E_k_0_x_bs, result));
}

TEST_F(FaceLaminateTest, FaceValuesAreMadeOncePerAngle)
{
    SetItemDoubleVar(30.0, VRG_LamAngle, GetCurrentItem(IT_GENERAL));
    SetCurrentItem(sandwich);
    LamCreateFaceLaminates();
    Handle result = ResultAt(sandwich, 30.0);
    ASSERT_NE(result, nullptr);
    EXPECT_NE(GetItemDoubleVar(VRL_E_k_0_x_ts, result), DBL_MAX);
    // A marker that no stiffness calculation would give. It survives the second call only if the
    // face values are left alone; a recalculation would overwrite it.
    SetItemDoubleVar(-1.0, VRL_E_k_0_x_ts, result);
    // Counted before the second call, so that a duplicate result at 30 degrees would show as a
    // higher number.
    int results = CountChildItemsOfType(sandwich, IT_LAMRES);
    SetCurrentItem(sandwich);
    LamCreateFaceLaminates();
    EXPECT_EQ(GetItemDoubleVar(VRL_E_k_0_x_ts, result), -1.0) << "not computed again";
    EXPECT_EQ(CountChildItemsOfType(sandwich, IT_LAMRES), results);
    EXPECT_EQ(GetCurrentItem(IT_LAMRES), result);

    // 200 lies outside the accepted range, so the values must appear on the result at 0 degrees.
    // Up to here only 30 degrees had been asked for.
    SetItemDoubleVar(200.0, VRG_LamAngle, GetCurrentItem(IT_GENERAL));
    SetCurrentItem(sandwich);
    LamCreateFaceLaminates();
    ASSERT_NE(ResultAt(sandwich, 0.0), nullptr);
    EXPECT_NE(GetItemIntVar(ResultAt(sandwich, 0.0), VRL_EgnCalcStat) & 64, 0)
        << "an angle outside [-180, 180] means 0";
}

// A laminate named for samples goes through the face step as any other: a
// sandwich gets its face values, an unclassified laminate its class, and
// each is left current with its result.
TEST_F(FaceLaminateTest, ALaminateNamedForSamplesGetsWhatTheFaceStepGives)
{
    // With classified set, the laminate already has its type before the properties are computed;
    // otherwise the face step has to find the type itself.
    struct Case {
        const char* what;
        std::vector<LayerSpec> layers;
        bool classified;
    };
    const std::vector<LayerSpec> sandwichLayers = {
        {"R", T, 0}, {"R", T, 90}, {"C", 10 * MM, 0}, {"R", T, 45}, {"R", T, -45}};
    const Case cases[] = {{"sandwich", sandwichLayers, false},
                          {"solid", TopFace, false},
                          {"solid, classified", TopFace, true}};
    for (const Case& c : cases) {
        std::vector<uint64_t> seen[2];
        for (int named = 0; named < 2; ++named) {
            Handle laminate = Build(named != 0 ? "named" : "plain", c.layers);
            if (c.classified)
                LamClassify(laminate);
            // The first pass names no laminate and records the ordinary outcome in seen[0]; the
            // second names the laminate and records seen[1], which must match.
            LamPropertiesForSamplesOnly(named != 0 ? laminate : nullptr);
            SetCurrentItem(laminate);
            ComputeLaminateProperties();
            Handle result = ResultAt(laminate, 0.0);
            ASSERT_NE(result, nullptr) << c.what;
            EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate) << c.what;
            EXPECT_EQ(GetCurrentItem(IT_LAMRES), result) << c.what;
            // The entries are the laminate type, the face-value bit, one top value and one bottom
            // value. Doubles are kept as bit patterns, so the comparison is bit for bit and
            // undefined values take part in it.
            seen[named] = {static_cast<uint64_t>(GetItemIntVar(laminate, VRL_iLaminateType)),
                           static_cast<uint64_t>(GetItemIntVar(result, VRL_EgnCalcStat) & 64),
                           std::bit_cast<uint64_t>(GetItemDoubleVar(VRL_E_k_0_x_ts, result)),
                           std::bit_cast<uint64_t>(GetItemDoubleVar(VRL_beta_k_0_y_bs, result))};
            LamPropertiesForSamplesOnly(nullptr);
        }
        EXPECT_EQ(seen[1], seen[0]) << c.what;
        EXPECT_NE(seen[1][0], 0u) << c.what;
        // Compares addresses to recognise the first row, the only sandwich. Moving that row or
        // adding another sandwich means changing this condition.
        EXPECT_EQ(seen[1][1] != 0, &c == &cases[0]) << c.what << ": face values";
    }
}

TEST_F(FaceLaminateTest, SolidLaminateGetsNoFaceValues)
{
    Handle solid = Build("solid", TopFace);
    // No selection is needed here, because Build has left the solid laminate current.
    LamCreateFaceLaminates();
    Handle result = ResultAt(solid, 0.0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetItemIntVar(solid, VRL_iLaminateType), LT_SOLID) << "classified on the way";
    EXPECT_EQ(GetItemIntVar(result, VRL_EgnCalcStat) & 64, 0);
    EXPECT_EQ(GetItemDoubleVar(VRL_E_k_0_x_ts, result), DBL_MAX);
    // Three laminates from SetUp plus this one; a virtual laminate left behind would make it five
    // or more.
    EXPECT_EQ(Laminates().size(), 4u);
}

TEST_F(FaceLaminateTest, SolidEvaluationUsesTheFacesWithoutTheCore)
{
    SetCurrentItem(sandwich);
    LamSolidEvaluate();
    Handle result = ResultAt(sandwich, 0.0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), sandwich);
    EXPECT_EQ(GetCurrentItem(IT_LAMRES), result);
    EXPECT_EQ(Laminates(), (std::vector<Handle>{userFace, userBottom, sandwich})) << "the faces-only laminate is gone";

    std::vector<LayerSpec> faces = TopFace;
    // Both faces joined without the core give 0/90/45/-45, the layup whose stiffnesses the
    // sandwich result must carry in its variables ending in e.
    faces.insert(faces.end(), BottomFace.begin(), BottomFace.end());
    Handle reference = ReferenceResult("faces", faces, 0.0);
    for (const auto& [face, copied] : {std::pair{VRL_E_k_0_x, VRL_E_k_0_xe}, std::pair{VRL_E_k_0_y, VRL_E_k_0_ye},
                                       std::pair{VRL_G_k_0_xy, VRL_G_k_0_xye},
                                       std::pair{VRL_nu_k_0_xy, VRL_nu_k_0_xye}}) {
        EXPECT_NE(GetItemDoubleVar(face, reference), DBL_MAX);
        EXPECT_EQ(GetItemDoubleVar(copied, result), GetItemDoubleVar(face, reference)) << GetVarName(copied);
    }
    // The evaluation must not leave strength items behind on the sandwich.
    EXPECT_EQ(CountChildItemsOfType(sandwich, IT_STRENGTH), 0);
}

TEST_F(FaceLaminateTest, FacesOnlyLaminatesAreNumberedUpTo32000)
{
    // The counter is shared between calls, so the test sets it instead of depending on what ran
    // before. From 31999 the next names end in 32000, then 0 after the wrap, then 1.
    FacesOnlyLaminateCounter = 31999;
    TemporaryItem first(LamCreateFacesOnlyLaminate(sandwich));
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_STREQ(Text(first.Get(), VRL_Name), "_VSTS_32000");
    EXPECT_EQ(StackAngles(first.Get()), (std::vector<double>{0, 90, 45, -45}));
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), first.Get());
    TemporaryItem second(LamCreateFacesOnlyLaminate(sandwich));
    EXPECT_STREQ(Text(second.Get(), VRL_Name), "_VSTS_0");
    TemporaryItem third(LamCreateFacesOnlyLaminate(userBottom));
    EXPECT_STREQ(Text(third.Get(), VRL_Name), "_VSTS_1");
    EXPECT_EQ(Stack(third.Get()).size(), 0u) << "a solid laminate has no faces";
    // Deleted explicitly, since the guards would otherwise act only at the end of the test, after
    // the count below.
    first.Reset();
    second.Reset();
    third.Reset();
    EXPECT_EQ(Laminates().size(), 3u);
}

TEST_F(FaceLaminateTest, VirtualCopyTakesARangeOfTheStack)
{
    // Index 2 is the core layer of a five-layer stack, and 9 reaches past the last index, 4. The
    // copy therefore holds layers 2, 3 and 4, with the angles 0, 45 and -45.
    Handle copy = LamCreateVirtualCopy(sandwich, 2, 9, "Copy");
    ASSERT_NE(copy, nullptr);
    TemporaryItem guard(copy);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), copy);
    EXPECT_STREQ(Text(copy, VRL_Name), "Copy");
    EXPECT_EQ(StackAngles(copy), (std::vector<double>{0, 45, -45})) << "clipped to the stack";
    std::vector<Handle> source = Stack(sandwich);
    std::vector<Handle> copied = Stack(copy);
    for (int k = 0; k < 3; ++k) {
        // Layer k of the copy is layer k + 2 of the source. The ply handle must be the same one:
        // the copy refers to the source's ply and does not duplicate it.
        EXPECT_EQ(GetItemPtrVar(VRY_LhPly, copied[k]), GetItemPtrVar(VRY_LhPly, source[k + 2]));
        EXPECT_EQ(GetItemDoubleVar(VRY_Lt, copied[k]), GetItemDoubleVar(VRY_Lt, source[k + 2]));
    }
    EXPECT_NE(Text(copy, VRL_LaminateCode), nullptr);
    guard.Reset();
    EXPECT_EQ(Laminates(), (std::vector<Handle>{userFace, userBottom, sandwich}));
}

TEST_F(FaceLaminateTest, LayerListBecomesAFormalLayup)
{
    // Two layers and a symmetry mark expand to the stack 0/45/45/0. The target must receive those
    // four as real layer records, with no block or symmetry marks among them.
    Handle symmetric = MakeLaminate("sym");
    Mark(MOD_BLOCK);
    Layer("R", 0);
    Layer("R", 45);
    Mark(MOD_SYMM_EVEN);
    Mark(MOD_STOP);
    Handle target = MakeLaminate("target");
    LamCreateFromLayerList(symmetric, target, 1);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), target);
    std::vector<Handle> records = ChildrenOf(target, IT_FLAYER);
    ASSERT_EQ(records.size(), 4u);
    for (Handle record : records)
        EXPECT_EQ(GetItemIntVar(record, VRY_FModifier), MOD_REAL_LAYER);
    EXPECT_EQ(StackAngles(target), (std::vector<double>{0, 45, 45, 0}));
    EXPECT_STREQ(Text(target, VRL_LaminateCode), "(0a/+45a/+45a/0a)");

    Handle unfinished = MakeLaminate("unfinished");
    // With 0 as the last argument the four records are written but the layup is not finished, so
    // the stack stays empty; the call above passed 1 and got its stack.
    LamCreateFromLayerList(symmetric, unfinished, 0);
    EXPECT_EQ(ChildrenOf(unfinished, IT_FLAYER).size(), 4u);
    EXPECT_EQ(Stack(unfinished).size(), 0u);
}

TEST_F(FaceLaminateTest, TemporaryItemDeletesByHandleOnly)
{
    Handle before = Laminates().back();
    {
        // Carries the same name as the fixture's sandwich. When the scope ends, the guard must
        // delete this one and leave the older laminate in place, which deletion by name could get
        // wrong.
        TemporaryItem guard(MakeLaminate("Sandwich"));
        EXPECT_EQ(Laminates().size(), 4u);
    }
    EXPECT_EQ(Laminates(), (std::vector<Handle>{userFace, userBottom, sandwich}));
    EXPECT_EQ(Laminates().back(), before);
    TemporaryItem kept(MakeLaminate("kept"));
    // Release hands the laminate back to the caller, so the Reset that follows has nothing to
    // delete and the laminate stays last in the list.
    Handle released = kept.Release();
    kept.Reset();
    EXPECT_EQ(Laminates().back(), released);
}

} // namespace
