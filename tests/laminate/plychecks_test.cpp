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

} // namespace
