// Tests of the ply data checks over a laminate's stack: the order in which
// the plies are asked and where the check stops.
#include "laminate/laminate_fixture.h"

namespace {

// The plies a predicate was asked about, in order.
std::vector<Handle> AskedPlies;

int RecordingInPlaneCheck(Handle ply)
{
    AskedPlies.push_back(ply);
    return CheckPlyInPlaneConstants(ply);
}

class PlyChecksTest : public LaminateTest {};

TEST_F(PlyChecksTest, StackIsCheckedInOrderUpToTheFirstFailure)
{
    Handle p1 = MakePly("P1");
    Handle p2 = MakePly("P2");
    Handle p3 = MakePly("P3");
    SetItemDoubleVar(DBL_MAX, VRP_G_12, p3);
    MakeLaminate();
    Layer("P1", 0);
    Layer("P2", 0);
    Layer("P3", 0);
    Layer("P1", 0);
    AskedPlies.clear();
    EXPECT_EQ(CheckLaminatePlies(RecordingInPlaneCheck), 0);
    EXPECT_EQ(AskedPlies, (std::vector<Handle>{p1, p2, p3}))
        << "the stack is built first; the fourth layer is not asked";

    SetItemDoubleVar(CarbonEpoxy.G12, VRP_G_12, p3);
    AskedPlies.clear();
    EXPECT_EQ(CheckLaminatePlies(RecordingInPlaneCheck), 1);
    EXPECT_EQ(AskedPlies.size(), 4u);
}

TEST_F(PlyChecksTest, ARunOfLayersOfOnePlyAsksItOnce)
{
    Handle p1 = MakePly("P1");
    Handle p2 = MakePly("P2");
    SetItemDoubleVar(DBL_MAX, VRP_G_12, p2);
    MakeLaminate();
    Layer("P1", 0);
    Layer("P1", 45);
    Layer("P2", 0);
    Layer("P2", 90);
    AskedPlies.clear();
    EXPECT_EQ(CheckLaminatePlies(RecordingInPlaneCheck), 0);
    EXPECT_EQ(AskedPlies, (std::vector<Handle>{p1, p2})) << "P1 once for its two layers, then P2, which fails";
}

TEST_F(PlyChecksTest, ALayerWithoutPlyFailsAlsoAtTheStart)
{
    MakePly("P1");
    MakeLaminate();
    Layer("Missing", 0);
    Layer("P1", 0);
    AskedPlies.clear();
    EXPECT_EQ(CheckLaminatePlies(RecordingInPlaneCheck), 0);
    EXPECT_TRUE(AskedPlies.empty());
}

TEST_F(PlyChecksTest, APlyWithAnEnvironmentSetIsCheckedOnTheSetsValues)
{
    // The ply's own constants are all defined; the set it selects (its keys
    // and the ply's environment are both undefined, so they match) lacks the
    // values named in each row, and has the others.
    struct Case {
        const char* what;
        int (*check)(Handle);
        std::vector<int> setVars;
        int expected;
    };
    const Case cases[] = {
        {"in-plane, E2 missing in the set", CheckPlyInPlaneConstants, {VRPV_E_1, VRPV_G_12, VRPV_nu_12}, 0},
        {"in-plane, all in the set", CheckPlyInPlaneConstants, {VRPV_E_1, VRPV_E_2, VRPV_G_12, VRPV_nu_12}, 1},
        {"thermal, alpha2 missing in the set", CheckPlyThermalExpansion, {VRPV_alpha_1}, 0},
        {"moisture, all in the set", CheckPlyMoistureExpansion, {VRPV_beta_1, VRPV_beta_2}, 1},
    };
    for (const Case& c : cases) {
        Handle ply = MakePly("P");
        for (int var : {VRP_alpha_1, VRP_alpha_2, VRP_beta_1, VRP_beta_2})
            SetItemDoubleVar(0.0, var, ply);
        EXPECT_EQ(c.check(ply), 1) << c.what << ": the ply alone";
        SetCurrentItem(ply);
        Handle environment = CreateStoreItem(IT_PLYENVIRON);
        ASSERT_EQ(environment->parent, ply);
        for (int var : c.setVars)
            SetItemDoubleVarDirect(1.0, var, environment);
        EXPECT_EQ(c.check(ply), c.expected) << c.what;
        EXPECT_EQ(c.check(nullptr), c.expected) << c.what << ": the current ply";
    }
}

} // namespace
