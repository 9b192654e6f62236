// The layer drop-off item and its run on the store: the classification of
// marks, the configuration laminates (surface, embedded, sandwich faces), the
// resin layers and the load conversion, the temporary laminates that never
// stay, and the result item the run writes.
#include "joint/joint.h"

#include "analysis/analysis.h"
#include "batch/batch.h"
#include "laminate/laminate_fixture.h"
#include "startup/startup.h"
#include "macro/macro.h"
#include "support/messages.h"
#include "support/scratch.h"

#include <cfloat>

namespace {

// The store's "not set". The tests compare with it to show that a value does not apply, such as
// the core thickness of a solid laminate.
constexpr double U = DBL_MAX;

// A core material: soft in plane, E_3 across, 5 mm thick.
constexpr PlyConstants Foam = {100e6, 100e6, 40e6, 0.25, 5e-3};

// Works without the dialog: a test fills DropOffDlgInputs itself, BuildLayerDropOffItem turns them
// into the drop-off item, and RunLayerDropOffAnalysis computes a result from that item.
class DropOffItemTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        // RunMode is a global, so the old value is kept for TearDown to put back.
        savedMode_ = RunMode;
        RunMode = RUN_BATCH;
        MakePly("CFRP");
        Handle core = MakePly("FOAM", Foam);
        SetItemIntVar(VRP_Physical, 1, core);
        for (auto [var, value] : {std::pair{VRP_E_3, 200e6}, {VRP_G_23, 40e6}, {VRP_G_31, 40e6}, {VRP_nu_23, 0.3},
                                  {VRP_nu_13, 0.3}})
            SetItemDoubleVar(value, var, core);
        // This adhesive keeps a thickness of its own, 0.2 mm, which the build uses when none is
        // typed. A matrix material such as EPOXY below has none to fall back on.
        adhesive_ = MakePly("ADH", {3e9, 3e9, 1.1e9, 0.35, 0.0002});
        SetItemIntVar(VRP_Physical, 5, adhesive_);
        SetItemDoubleVar(0.35, VRP_nu_13, adhesive_);
        matrix_ = CreateStoreItem(IT_MATRIX);
        SetItemStringVar(VRMA_Name, matrix_, "EPOXY");
        SetItemDoubleVar(3.5e9, VRMA_E, matrix_);
        SetItemDoubleVar(0.38, VRMA_nu, matrix_);
        solid_ = MakeLaminate("solid");
        for (double theta : {0.0, 45.0, -45.0, 90.0, 90.0, -45.0, 45.0, 0.0})
            Layer("CFRP", theta);
        RebuildLaminateLayers(1, 0);
        // The build is not handed this item but looks it up in the store, so it has to exist
        // beforehand. Tests delete it to reach the failure paths.
        dropOff_ = CreateStoreItem(IT_LDROPOFF);
        load_ = MakeLoading("tension", LOAD_FORCEM, 2e5, 0.0);
    }

    void TearDown() override
    {
        // Each build puts its loading into this global selection, so the array is released here.
        DeleteArray(&AnalysisSelection.loadings);
        RunMode = savedMode_;
        LaminateTest::TearDown();
    }

    // Makes a variable and a constant part, the constant one with zero force and moment. The total
    // load is thus f1 and m1 whichever way the two are added up.
    static Handle MakeLoading(const char* name, int type, double f1, double m1)
    {
        Handle loading = CreateStoreItem(IT_LOADING);
        SetItemStringVar(VRD_Name, loading, name);
        SetItemIntVar(VRD_Type, type, loading);
        for (int part : {LOAD_PART_VARIABLE, LOAD_PART_CONSTANT}) {
            Handle item = CreateStoreItem(IT_LOADPART);
            SetItemIntVar(VRD_Part, part, item);
            SetItemDoubleVar(part == LOAD_PART_VARIABLE ? f1 : 0.0, VRD_f1, item);
            SetItemDoubleVar(part == LOAD_PART_VARIABLE ? m1 : 0.0, VRD_m1, item);
        }
        return loading;
    }

    // A sandwich of two 0/90/0 faces and core layers of 3 and 5 mm.
    static Handle MakeSandwich()
    {
        Handle laminate = MakeLaminate("sandwich");
        for (double theta : {0.0, 90.0, 0.0})
            Layer("CFRP", theta);
        // The third argument replaces the ply's own 5 mm. The two core layers differ in thickness
        // so that a test can tell which of them the build picked.
        Layer("FOAM", 0.0, 0.003);
        Layer("FOAM", 0.0, 0.005);
        for (double theta : {0.0, 90.0, 0.0})
            Layer("CFRP", theta);
        RebuildLaminateLayers(1, 0);
        return laminate;
    }

    // Prepares a valid request that a test then alters: one adhesive for all three resin layers,
    // no typed thickness, a 1.5 mm transition and the tension load. Layers in "dropped" count from
    // 0 at the top.
    DropOffDlgInputs Inputs(Handle laminate, std::initializer_list<int> dropped)
    {
        DropOffDlgInputs in;
        in.laminate = laminate;
        // Starting from the laminate's own marks keeps its core layers marked; a list of zeros
        // would turn a sandwich into a solid laminate.
        in.marks = InitialDropOffMarks(laminate);
        for (int k : dropped)
            in.marks[static_cast<size_t>(k)] = DROP_DROPPED;
        for (Handle& a : in.adhesives)
            a = adhesive_;
        in.transition = 0.0015;
        in.loading = load_;
        return in;
    }

    // A11 of the listed layers of the solid laminate (0.125 mm each), by the
    // textbook sum of Qbar11 t.
    static double A11(std::initializer_list<double> angles)
    {
        // The in-plane stiffness does not depend on where a ply sits, so the order of the angles
        // is irrelevant. Element 0 is Qbar11.
        double sum = 0.0;
        for (double theta : angles)
            sum += QbarAt(CarbonEpoxy, theta)[0] * CarbonEpoxy.t;
        return sum;
    }

    // Compared before and after a build to show that its temporary laminates are gone.
    static size_t LaminateCount() { return GetItemsOfType(IT_LAMINATE).size(); }

    Handle adhesive_ = nullptr;
    Handle matrix_ = nullptr;
    Handle solid_ = nullptr;
    Handle dropOff_ = nullptr;
    Handle load_ = nullptr;
    int savedMode_ = 0;
};

} // namespace

// These functions take nothing but the list of marks, so no store or fixture is needed. In a list
// 0 is a kept layer, 1 a dropped one and 2 core.
TEST(DropOffMarks, ClassificationsOfMarkPatterns)
{
    struct Case {
        std::vector<int> marks;
        // The kind is 0 for no drop, 1 for a drop that reaches a surface and 2 for an embedded
        // one. The core flags tell on which side of the drop the core lies.
        int kind, aboveCore, coreBefore, valid;
    };
    // Example: in 0 1 0 2 2 0 0 0 the dropped layer 1 touches neither surface, so the kind is 2.
    // The core starts at layer 3, below it, so aboveCore is 1, and the kept layer 2 between them
    // makes the pattern valid.
    const Case cases[] = {
        {{0, 0, 0, 0}, 0, 0, 0, 1},
        {{1, 1, 0, 0}, 1, 0, 0, 1},
        {{0, 0, 1, 1}, 1, 0, 0, 1},
        {{0, 1, 1, 0}, 2, 0, 0, 1},
        {{0, 1, 0, 1, 0}, 2, 0, 0, 0},      // two separate runs
        {{1, 1, 1, 1}, 1, 0, 0, 0},         // nothing kept
        {{0, 1, 0, 2, 2, 0, 0, 0}, 2, 1, 0, 1},
        {{0, 0, 0, 2, 2, 0, 1, 0}, 2, 0, 1, 1},
        {{0, 0, 1, 2, 2, 0, 0, 0}, 2, 1, 0, 0}, // dropped next to the core
        {{0, 0, 0, 2, 2, 1, 0, 0}, 2, 0, 1, 0},
        {{0, 0, 0, 2, 2, 0, 0, 0}, 0, 0, 1, 1}, // a core alone is no drop
    };
    for (const Case& c : cases) {
        std::string what = ::testing::PrintToString(c.marks);
        // The kind is worked out for refused patterns too: 1 1 1 1 counts as a surface drop
        // although it is not valid. Callers must ask for validity separately.
        EXPECT_EQ(DropOffKind(c.marks), c.kind) << what;
        EXPECT_EQ(DropIsAboveCore(c.marks), c.aboveCore) << what;
        EXPECT_EQ(DropCoreBeforeDrop(c.marks), c.coreBefore) << what;
        EXPECT_EQ(IsValidDropPattern(c.marks), c.valid) << what;
    }
}

// Of the three configuration laminates a surface drop uses two: Lam2 is the dropped block and Lam3
// the kept base. Lam1 stays unset.
TEST_F(DropOffItemTest, SurfaceDropTakesTheKeptLayersAsItsBaseLaminate)
{
    ASSERT_EQ(BuildLayerDropOffItem(nullptr, Inputs(solid_, {0, 1})), 0);
    EXPECT_EQ(GetItemIntVar(dropOff_, VRLO_FirstDropped), 0);
    EXPECT_EQ(GetItemIntVar(dropOff_, VRLO_LastDropped), 1);
    EXPECT_EQ(GetItemIntVar(dropOff_, VRLO_Embedded), 0);
    EXPECT_EQ(GetItemIntVar(dropOff_, VRLO_OrigLamType), 0);
    EXPECT_EQ(GetItemIntVar(dropOff_, VRLO_IsTopBase), 0); // the top layer is dropped
    EXPECT_EQ(GetItemDoubleVar(VRLO_t_Lam1, dropOff_), U);
    EXPECT_EQ(GetItemDoubleVar(VRLO_S_A_Lam1_11, dropOff_), U);
    // Two dropped plies of 0.125 mm make 0.25 mm; the six kept ones below make 0.75 mm.
    EXPECT_NEAR(GetItemDoubleVar(VRLO_t_Lam2, dropOff_), 0.25e-3, 1e-15);
    EXPECT_NEAR(GetItemDoubleVar(VRLO_t_Lam3, dropOff_), 0.75e-3, 1e-15);
    const double all = A11({0, 45, -45, 90, 90, -45, 45, 0});
    EXPECT_NEAR(GetItemDoubleVar(VRLO_S_A_Orig_11, dropOff_), all, 1e-9 * all);
    // The tolerance is scaled by the stiffness of the whole stack, because a fixed one would mean
    // little for values of this size.
    EXPECT_NEAR(GetItemDoubleVar(VRLO_S_A_Lam2_11, dropOff_), A11({0, 45}), 1e-9 * all);
    EXPECT_NEAR(GetItemDoubleVar(VRLO_S_A_Lam3_11, dropOff_), A11({-45, 90, 90, -45, 45, 0}), 1e-9 * all);
    // A surface drop has one resin layer; a forces loading passes unchanged.
    EXPECT_EQ(GetItemDoubleVar(VRLO_t_a2, dropOff_), U);
    EXPECT_EQ(GetItemDoubleVar(VRLO_E_a3, dropOff_), U);
    EXPECT_EQ(GetItemDoubleVar(VRLO_Nx, dropOff_), 2e5);
    EXPECT_EQ(GetItemDoubleVar(VRLO_Mx, dropOff_), 0.0);
    // Just "solid" is left, so the laminates built for the stiffnesses were deleted again.
    EXPECT_EQ(LaminateCount(), 1u);
    ASSERT_NE(AnalysisSelection.loadings, nullptr);
    EXPECT_EQ(AnalysisSelection.loadings->count, 1);
    // The build also makes its loading the selected and the current one.
    EXPECT_EQ(GetCurrentItem(IT_LOADING), load_);
}

// Layers 0 to 2 become Lam1, the dropped 3 and 4 Lam2, and 5 to 7 Lam3. The three resin layers
// take their data in different ways, so one build covers the typed, the inherited and the missing
// thickness.
TEST_F(DropOffItemTest, EmbeddedDropSplitsTheStackIntoThreeLaminates)
{
    DropOffDlgInputs in = Inputs(solid_, {3, 4});
    in.adhesives[2] = matrix_;
    in.thickness[1] = 0.0001;
    ASSERT_EQ(BuildLayerDropOffItem(nullptr, in), 0);
    EXPECT_EQ(GetItemIntVar(dropOff_, VRLO_Embedded), 1);
    EXPECT_EQ(GetItemIntVar(dropOff_, VRLO_FirstDropped), 3);
    EXPECT_EQ(GetItemIntVar(dropOff_, VRLO_LastDropped), 4);
    // Three plies of 0.125 mm on either side of the block.
    for (int var : {VRLO_t_Lam1, VRLO_t_Lam3})
        EXPECT_NEAR(GetItemDoubleVar(var, dropOff_), 0.375e-3, 1e-15);
    EXPECT_NEAR(GetItemDoubleVar(VRLO_t_Lam2, dropOff_), 0.25e-3, 1e-15);
    // The dropped block is two 90 degree plies: D11 = Q22 t^3 / 12 about its
    // own mid-plane.
    const double t = 0.25e-3;
    const double Q22 = ReducedStiffness(CarbonEpoxy).Q22;
    // At 90 degrees the fibres lie across x, so Q22 is the stiffness along x. The block's
    // stiffness refers to its own middle; measured from the middle of another laminate it would
    // come out larger.
    EXPECT_NEAR(GetItemDoubleVar(VRLO_S_D_Lam2_11, dropOff_), Q22 * t * t * t / 12.0, 1e-9 * Q22 * t * t * t);
    EXPECT_NEAR(GetItemDoubleVar(VRLO_S_A_Lam1_11, dropOff_), A11({0, 45, -45}), 1e-6);
    // The unsymmetric outer laminate couples: B11 != 0.
    EXPECT_GT(std::fabs(GetItemDoubleVar(VRLO_S_B_Lam1_11, dropOff_)), 1.0);
    // Resin layers: the ply's own thickness when none is typed, a typed one,
    // and a matrix material.
    EXPECT_EQ(GetItemDoubleVar(VRLO_t_a1, dropOff_), 0.0002);
    EXPECT_EQ(GetItemDoubleVar(VRLO_t_a2, dropOff_), 0.0001);
    EXPECT_EQ(GetItemDoubleVar(VRLO_E_a2, dropOff_), 3e9);
    EXPECT_EQ(GetItemDoubleVar(VRLO_Poisson_a2, dropOff_), 0.35);
    EXPECT_EQ(GetItemDoubleVar(VRLO_E_a3, dropOff_), 3.5e9);
    EXPECT_EQ(GetItemDoubleVar(VRLO_Poisson_a3, dropOff_), 0.38);
    EXPECT_EQ(GetItemDoubleVar(VRLO_t_a3, dropOff_), U); // a matrix has no thickness of its own
    EXPECT_EQ(GetItemPtrVar(VRLO_Adh3, dropOff_), matrix_);
    EXPECT_EQ(GetItemDoubleVar(VRLO_Transition, dropOff_), 0.0015);
    // A solid laminate has no core layer to describe.
    EXPECT_EQ(GetItemDoubleVar(VRLO_t_c, dropOff_), U);
    EXPECT_EQ(LaminateCount(), 1u);
}

// In a sandwich the analysis sees one face alone, resting on the core layer next to it. The core
// stiffness comes from the foam's E_3, across the thickness, and not from its soft in-plane
// values.
TEST_F(DropOffItemTest, SandwichDropsUseTheFaceThatHoldsThemAndTheCoreLayerBesideIt)
{
    Handle sandwich = MakeSandwich();
    const double face = A11({0, 90, 0});
    struct Case {
        int dropped, coreBefore, isTopBase;
        double coreThickness;
    };
    // Dropping layer 1 uses the upper face, whose neighbour is the 3 mm core layer; layer 6 uses
    // the lower face beside the 5 mm one. The base is the side of the face towards the core, hence
    // its bottom in the first case and its top in the second.
    for (const Case& c : {Case{1, 0, 0, 0.003}, Case{6, 1, 1, 0.005}}) {
        // Both cases fill the same item, so the second also shows that the values of the first are
        // overwritten.
        ASSERT_EQ(BuildLayerDropOffItem(nullptr, Inputs(sandwich, {c.dropped})), 0) << c.dropped;
        EXPECT_EQ(GetItemIntVar(dropOff_, VRLO_OrigLamType), 1);
        EXPECT_EQ(GetItemIntVar(dropOff_, VRLO_Embedded), 1);
        EXPECT_EQ(GetItemIntVar(dropOff_, VRLO_CoreBeforeDrop), c.coreBefore) << c.dropped;
        EXPECT_EQ(GetItemIntVar(dropOff_, VRLO_IsTopBase), c.isTopBase) << c.dropped;
        // "Original" is the face alone: three plies, no core.
        EXPECT_NEAR(GetItemDoubleVar(VRLO_S_A_Orig_11, dropOff_), face, 1e-9 * face) << c.dropped;
        // A face has three plies and the middle one is dropped, which leaves one ply for each
        // configuration laminate.
        for (int var : {VRLO_t_Lam1, VRLO_t_Lam2, VRLO_t_Lam3})
            EXPECT_NEAR(GetItemDoubleVar(var, dropOff_), 0.125e-3, 1e-15) << c.dropped;
        EXPECT_EQ(GetItemDoubleVar(VRLO_t_c, dropOff_), c.coreThickness) << c.dropped;
        EXPECT_EQ(GetItemDoubleVar(VRLO_E_c, dropOff_), 200e6);
        EXPECT_NEAR(GetItemDoubleVar(VRLO_Poisson_c, dropOff_), 0.3, 1e-12); // nu_xz = nu_13 at 0 degrees
    }
    // The solid laminate of SetUp and the sandwich, nothing else.
    EXPECT_EQ(LaminateCount(), 2u);
}

TEST_F(DropOffItemTest, StressLoadingsAreScaledByTheThicknessThatCarriesThem)
{
    Handle laminate = MakeLaminate("stepped");
    // The layers add up to 2.1 mm. Without the dropped 0.3 mm, but with one resin layer of 0.2 mm,
    // 2.0 mm carry the load.
    for (double t : {0.0005, 0.0005, 0.0003, 0.0004, 0.0004})
        Layer("CFRP", 0.0, t);
    RebuildLaminateLayers(1, 0);
    DropOffDlgInputs in = Inputs(laminate, {2});
    in.loading = MakeLoading("stress", LOAD_NORMALIZED, 10e6, 0.0);
    in.thickness[2] = 0.0002;
    ASSERT_EQ(BuildLayerDropOffItem(nullptr, in), 0);
    // 10 MPa on those 2.0 mm gives 20000 N/m. The full lay-up would give 21000, and the kept
    // layers alone 18000.
    EXPECT_NEAR(GetItemDoubleVar(VRLO_Nx, dropOff_), 20000.0, 1e-9);
    EXPECT_EQ(GetItemDoubleVar(VRLO_Mx, dropOff_), 0.0);
    // A bending stress of 60 MPa on h = 2 mm: M = h^2 sigma / 6 = 40 N m/m.
    in.loading = MakeLoading("bending", LOAD_NORMALIZED, 0.0, 60e6);
    // The same item is filled again, and the stress loading before must leave no trace in it.
    ASSERT_EQ(BuildLayerDropOffItem(nullptr, in), 0);
    EXPECT_NEAR(GetItemDoubleVar(VRLO_Mx, dropOff_), 40.0, 1e-9);
    // Nothing dropped: no load is converted.
    ASSERT_EQ(BuildLayerDropOffItem(nullptr, Inputs(laminate, {})), 0);
    EXPECT_EQ(GetItemDoubleVar(VRLO_Nx, dropOff_), U);
    EXPECT_EQ(GetItemDoubleVar(VRLO_Mx, dropOff_), U);
}

// The two laminates made first carry names that a cleanup going by name alone could mistake for
// the build's own, so the handles are compared as well as the count.
TEST_F(DropOffItemTest, UserLaminatesSurviveAndFailedBuildsLeaveNoConfiguration)
{
    Handle original = MakeLaminate("Original");
    Layer("CFRP", 0.0);
    Handle second = MakeLaminate("LDropOff2");
    Layer("CFRP", 90.0);
    const size_t count = LaminateCount();
    ASSERT_EQ(BuildLayerDropOffItem(nullptr, Inputs(solid_, {3, 4})), 0);
    EXPECT_EQ(LaminateCount(), count);
    EXPECT_EQ(FindItemByName("Original", VRL_Name, IT_LAMINATE), original);
    EXPECT_EQ(FindItemByName("LDropOff2", VRL_Name, IT_LAMINATE), second);

    // A missing resin layer stops the fill after what came before it.
    DropOffDlgInputs in = Inputs(solid_, {3, 4});
    // The second resin layer is needed because the drop is embedded. The build has already started
    // filling when it finds the gap, so it must still clear away its laminates.
    in.adhesives[1] = nullptr;
    {
        MessageRecorder messages;
        EXPECT_EQ(BuildLayerDropOffItem(nullptr, in), -1);
        ASSERT_EQ(messages.Lines().size(), 1u);
        EXPECT_EQ(messages.Lines()[0], "Select adhesive/resin layer");
    }
    // The count is the same after a failure as after a success.
    EXPECT_EQ(LaminateCount(), count);

    DeleteStoreItem(dropOff_);
    MessageRecorder messages;
    // Without the item the build reports the reason and returns -1 instead of creating one.
    EXPECT_EQ(BuildLayerDropOffItem(nullptr, Inputs(solid_, {3, 4})), -1);
    ASSERT_EQ(messages.Lines().size(), 1u);
    EXPECT_EQ(messages.Lines()[0], "Couldn't locate IT_LDROPOFF item");
    EXPECT_EQ(LaminateCount(), count);
}

// A surface drop has two laminates and one resin layer, but the result table has columns for three
// of each and for a core. The columns and rows without a value must hold "not set" and not zero.
TEST_F(DropOffItemTest, SurfaceRunPadsTheMissingSetsAndKeepsEquilibrium)
{
    ASSERT_EQ(BuildLayerDropOffItem(nullptr, Inputs(solid_, {0, 1})), 0);
    ASSERT_EQ(RunLayerDropOffAnalysis(), 1) << LayerDropOffLastRunError();
    Handle result = GetCurrentItem(IT_DROPRES);
    ASSERT_NE(result, nullptr);
    // Set 1 runs over the full length and gives the number of rows. Set 2 is the dropped laminate
    // and ends earlier, and set 3 is empty.
    const int rows = GetItemIntVar(result, VROR_x_1_no);
    const int set2 = GetItemIntVar(result, VROR_x_2_no);
    ASSERT_GT(rows, 10);
    EXPECT_LT(set2, rows);
    EXPECT_GT(set2, 0);
    EXPECT_EQ(GetItemIntVar(result, VROR_x_3_no), 0);
    EXPECT_EQ(GetItemIntVar(result, VROR_adh_x_no1), rows);
    EXPECT_EQ(GetItemIntVar(result, VROR_adh_x_no2), 0);
    EXPECT_EQ(GetItemIntVar(result, VROR_adh_x_no3), 0);
    const double Nx = 2e5;
    for (int i = 0; i < rows; ++i) {
        for (int var : {VROR_u3, VROR_w3, VROR_B3, VROR_N3, VROR_M3, VROR_Q3, VROR_x3, VROR_tau2, VROR_sigma2,
                        VROR_x_adh3, VROR_tau_c, VROR_sigma_c, VROR_x_core})
            ASSERT_EQ(GetItemDoubleTblVar(var, result, i), U) << GetVarName(var) << " " << i;
        const double n2 = GetItemDoubleTblVar(VROR_N2, result, i);
        EXPECT_EQ(n2 == U, i >= set2) << i;
        // At each station the laminates together must carry the applied force. Past the end of set
        // 2 the first laminate carries it alone, so "not set" counts as zero in the sum.
        EXPECT_NEAR(GetItemDoubleTblVar(VROR_N1, result, i) + (n2 == U ? 0.0 : n2), Nx, 1e-6 * Nx) << i;
    }
    // The maxima are single values kept in row 0 of their columns. There is no core, so its
    // maximum stays unset.
    EXPECT_NE(GetItemDoubleTblVar(VROR_tau_max, result, 0), 0.0);
    EXPECT_EQ(GetItemDoubleTblVar(VROR_sigma_c_max, result, 0), U);

    // A second run adds a result and makes it the current one; the first stays in the store.
    ASSERT_EQ(RunLayerDropOffAnalysis(), 1);
    EXPECT_EQ(GetItemsOfType(IT_DROPRES).size(), 2u);
    EXPECT_NE(GetCurrentItem(IT_DROPRES), result);
}

// Sets 1 and 3 are the outer laminates and span all rows, while set 2, the dropped block, stops
// short of them.
TEST_F(DropOffItemTest, EmbeddedRunCarriesTheLoadThroughItsThreeLaminates)
{
    ASSERT_EQ(BuildLayerDropOffItem(nullptr, Inputs(solid_, {3, 4})), 0);
    ASSERT_EQ(RunLayerDropOffAnalysis(), 1) << LayerDropOffLastRunError();
    Handle result = GetCurrentItem(IT_DROPRES);
    const int rows = GetItemIntVar(result, VROR_x_1_no);
    const int set2 = GetItemIntVar(result, VROR_x_2_no);
    ASSERT_EQ(GetItemIntVar(result, VROR_x_3_no), rows);
    EXPECT_EQ(GetItemIntVar(result, VROR_adh_x_no1), rows);
    // Where the dropped block ends the three laminates carry Nx; beyond the
    // 1.5 mm transition, where the block has tapered out, the two outer ones.
    // Inside the transition the tapered block (not a result set) carries a part.
    const double Nx = 2e5;
    int checked = 0;
    for (int i = 0; i < rows; ++i) {
        // Skips the rows past the end of set 2 that are still within the 1.5 mm set by Inputs.
        // Such a row at 1 mm is left out, while one at 2 mm is checked with N2 counted as zero.
        if (i >= set2 && GetItemDoubleTblVar(VROR_x1, result, i) <= 0.0015)
            continue;
        double sum = 0.0;
        for (int var : {VROR_N1, VROR_N2, VROR_N3}) {
            const double n = GetItemDoubleTblVar(var, result, i);
            sum += n == U ? 0.0 : n;
        }
        EXPECT_NEAR(sum, Nx, 1e-6 * Nx) << i;
        ++checked;
    }
    // Guards against a loop that skipped nearly everything and so proved nothing.
    EXPECT_GT(checked, rows / 2);
}

// Failures show up at two stages. With a zero load the item builds and the run is refused; with no
// item the run stops at once. Either way it returns 0, keeps a reason and stores no result.
TEST_F(DropOffItemTest, RunsWithoutADropOffOrWithARefusedInputMakeNoResult)
{
    // No load: the kernel refuses.
    DropOffDlgInputs in = Inputs(solid_, {3, 4});
    in.loading = MakeLoading("none", LOAD_FORCEM, 0.0, 0.0);
    ASSERT_EQ(BuildLayerDropOffItem(nullptr, in), 0);
    {
        MessageRecorder messages;
        EXPECT_EQ(RunLayerDropOffAnalysis(), 0);
        // The wording of the refusal is left open here; it just must not be empty.
        EXPECT_NE(std::string(LayerDropOffLastRunError()), "");
        EXPECT_EQ(messages.Lines().size(), 1u); // the batch log
    }
    EXPECT_TRUE(GetItemsOfType(IT_DROPRES).empty());
    DeleteStoreItem(dropOff_);
    EXPECT_EQ(RunLayerDropOffAnalysis(), 0);
    EXPECT_STREQ(LayerDropOffLastRunError(), "No layer drop-off specified");
    EXPECT_TRUE(GetItemsOfType(IT_DROPRES).empty());
}

TEST_F(DropOffItemTest, TheShippedReportRunsTheAnalysisAndStopsWithoutADropOff)
{
    MacroRegistry = {MacroFileEntry{0, -1, std::string(KORVAN_BIN_DIR) + "/macros/layerdropoff.kmf", {}, {}}};
    ASSERT_EQ(LoadMacroHeaders(1), 1);
    MacroRegistryExists = true;
    ASSERT_EQ(BuildLayerDropOffItem(nullptr, Inputs(solid_, {3, 4})), 0);
    // The report names the current laminate in its heading.
    SetCurrentItem(solid_);
    ScratchFolder folder;
    // An empty string means the macro ran to its end; otherwise it holds the error, as for the
    // second run below.
    EXPECT_EQ(RunMacroIntoFile("Layer drop-off analysis", folder / "report.txt", false), "");
    const std::string report = ReadWholeFile(folder / "report.txt");
    EXPECT_NE(report.find("Layer drop-off in laminate solid"), std::string::npos) << report;
    EXPECT_NE(report.find("embedded in the laminate"), std::string::npos) << report;
    EXPECT_NE(report.find("4 to 5"), std::string::npos) << report; // layers 3 and 4 counted from 1
    EXPECT_NE(report.find("200000.00"), std::string::npos) << report;
    // The last pattern catches a negative zero in the printed numbers.
    for (const char* error : {"RUNTIME ERROR", "Error", " -0 "})
        EXPECT_EQ(report.find(error), std::string::npos) << error << "\n" << report;
    // The result comes from the report itself, since this test never calls the analysis directly.
    EXPECT_EQ(GetItemsOfType(IT_DROPRES).size(), 1u);

    // Without a drop-off item the report stops with the reason, which also
    // reaches the batch log.
    DeleteStoreItem(dropOff_);
    MessageRecorder messages;
    EXPECT_NE(RunMacroIntoFile("Layer drop-off analysis", folder / "stopped.txt", false), "");
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{"No layer drop-off specified"});
    const std::string stopped = ReadWholeFile(folder / "stopped.txt");
    // The reason has to stand directly before the error line, and the section with the peak
    // stresses must not be reached.
    EXPECT_NE(stopped.find("No layer drop-off specified\nRUNTIME ERROR"), std::string::npos) << stopped;
    EXPECT_EQ(stopped.find("Peak stresses"), std::string::npos) << stopped;
    // TearDown of this fixture does not touch the macro registry, so the test frees what it
    // loaded.
    FreeMacroRegistry();
}
