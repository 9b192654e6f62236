// Tests of what the laminate path keeps of a stack from step to step: the
// transverse shear pass's layers, plies and the plies' results it stands in
// for (runs whose layers leave their items pending see, after each edit
// between runs, what runs that create the items at once see: those keep
// nothing of the stack), the layer count of its preparation, and the
// laminate result that the stiffness step found for the steps after it.
#include "laminate/laminate_internal.h"
#include "laminate/shear_fixture.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

class KeptStackTest : public ShearTest {};

// The preparation of a pass keeps the number of layers it counted: a layer
// deleted or added between passes (the laminate's layer count unchanged)
// decides whether the next pass has its layers.
TEST_F(KeptStackTest, PreparationCountsTheLayersAgainAfterALayerGoesOrComes)
{
    MakeShearPly("ISO", Isotropic, IsoG, IsoG, Homogeneous);
    BuildLayers({{"ISO", 0, 2 * MM}, {"ISO", 0, 2 * MM}});
    ASSERT_EQ(GetItemIntVar(laminate, VRL_n), 2);
    const struct {
        const char* name;
        std::function<void()> edit;
        int prepared;
    } steps[] = {
        {"built", [] {}, 1},
        {"a layer deleted", [&] { DeleteStoreItem(Stack(laminate)[1]); }, 0},
        {"a layer added", [&] { AppendChildItem(laminate, AllocItem(IT_LAYER)); }, 1},
    };
    for (const auto& step : steps) {
        step.edit();
        for (int mode : {SHEAR_PASS_STRESSES, SHEAR_PASS_STIFFNESS}) {
            ShearPassContext& context = ShearPassContextOf(mode);
            EXPECT_EQ(PrepareShearPass(context), step.prepared) << step.name << ", mode " << mode;
            EndShearPass(nullptr, context, nullptr);
        }
    }
}

// The result the stiffness step found is kept, and after an edit it is the
// one a look-up finds, or none is kept: a result ahead of it at the same
// angle, its key written, it deleted, a result at another angle made.
TEST_F(KeptStackTest, TheKeptLaminateResultIsTheOneALookUpFindsAfterAnEdit)
{
    MakeShearPly("ISO", Isotropic, IsoG, IsoG, Homogeneous);
    auto lookUp = [&](Handle of, double theta) {
        for (Handle child = FirstChild(of); child != nullptr; child = child->next)
            if (child->type == IT_LAMRES && std::fabs(GetItemDoubleVar(VRL_theta, child) - theta) <= 1e-15)
                return child;
        return Handle{};
    };
    auto resultAhead = [&] {
        Handle ahead = AllocItem(IT_LAMRES);
        SetItemDoubleVar(0.0, VRL_theta, ahead);
        InsertChildItem(laminate, ahead, FirstChild(laminate));
    };
    const NamedEdit edits[] = {
        {"nothing", [] {}},
        {"a result ahead at the same angle", resultAhead},
        {"its key", [&] { SetItemDoubleVar(10.0, VRL_theta, lookUp(laminate, 0.0)); }},
        {"it deleted", [&] { DeleteStoreItem(lookUp(laminate, 0.0)); }},
        {"a result at another angle made", [&] { LamGetResultAtAngle(30.0); }},
    };
    for (const auto& e : edits) {
        BuildLayers({{"ISO", 0, 2 * MM}, {"ISO", 45, 2 * MM}});
        ASSERT_EQ(LamCalc2DStiff(0.0), 1);
        const Handle found = lookUp(laminate, 0.0);
        ASSERT_NE(found, nullptr);
        e.edit();
        const Handle kept = KeptLamResultAt(laminate, 0.0);
        if (e.name == std::string("nothing")) {
            EXPECT_EQ(kept, found);
        } else if (kept != nullptr) {
            EXPECT_EQ(kept, lookUp(laminate, 0.0)) << e.name;
        }
        EXPECT_EQ(KeptLamResultAt(laminate, 1.0), nullptr) << e.name << ": another angle";
    }
}

// Each edit is made after the edits before it, a run after each; the runs
// have no shear forces, so the pass only clears its results and settles the
// plies. The edits reach what the pass keeps: the order of the layers, a
// layer's ply, a ply's kind, a ply result's key (through the accessor and
// straight at its place, which no change count sees), its stiffness, a
// result made ahead of the one the pass stood in for, and the current ply and
// rotation the pass settles.
TEST_F(KeptStackTest, RunsAfterEditsOfWhatThePassKeepsSeeWhatRunsKeepingNothingSee)
{
    Handle ply = nullptr;
    Handle other = nullptr;
    auto layer = [&](int k) { return Stack(laminate)[k]; };
    auto plyResultAt = [&](Handle of, double theta) {
        for (Handle result : ChildrenOf(of, IT_PLYRES))
            if (GetItemDoubleVar(VRP_theta, result) == theta)
                return result;
        return Handle{};
    };
    const int thetaPlace = DirectPlace(IT_PLYRES, VRP_theta, SK_DOUBLE);
    ASSERT_GE(thetaPlace, 0);
    const NamedEdit edits[] = {
        {"nothing", [] {}},
        {"last layer moved to the top", [&] {
             Handle last = layer(4);
             UnlinkChildItem(last);
             InsertChildItem(laminate, last, layer(0));
         }},
        {"a layer's ply", [&] { SetItemHandleVar(VRY_LhPly, layer(1), other); }},
        {"that ply's kind to a core", [&] { SetItemIntVar(VRP_Physical, HoneycombCore, other); }},
        {"that ply's kind back", [&] { SetItemIntVar(VRP_Physical, Reinforced, other); }},
        {"a ply result's key", [&] { SetItemDoubleVar(46.0, VRP_theta, plyResultAt(ply, 45.0)); }},
        {"a ply result's key at its place", [&] {
             DoubleAt(plyResultAt(ply, -45.0), thetaPlace) = -44.0;
         }},
        {"a ply result's stiffness", [&] { SetItemDoubleVar(DBL_MAX, VRP_Q_bar_11, plyResultAt(ply, 90.0)); }},
        {"a result without stiffness ahead", [&] {
             Handle ahead = AllocItem(IT_PLYRES);
             SetItemDoubleVar(0.0, VRP_theta, ahead);
             InsertChildItem(ply, ahead, FirstChild(ply));
         }},
        {"another ply current, the rotation elsewhere", [&] {
             SetCurrentItem(other);
             SetTransformationAngle(17.0);
         }},
    };
    ExpectPendingRunsSeeWhatEagerRunsSee(edits, std::size(edits), 2, ply, other);
}

} // namespace
