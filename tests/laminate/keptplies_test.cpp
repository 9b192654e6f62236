// Tests of the ply look-ups that the layer pass keeps from pass to pass (the
// ply's on-axis result and stiffness, its results at the layers' angles with
// their expansion coefficients): after a change of what they were read from,
// made between two passes without dropping the ply's results, the next pass
// stores what a pass that keeps nothing stores, bit for bit.
#include "laminate/response_fixture.h"

#include "laminate/laminate_internal.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using KeptPliesTest = ResponseTest;

// The ply's result at the angle, or null.
Handle PlyResultOf(Handle ply, double theta)
{
    for (Handle result = FirstChild(ply); result != nullptr; result = result->next)
        if (result->type == IT_PLYRES && GetItemDoubleVar(VRP_theta, result) == theta)
            return result;
    return nullptr;
}

TEST_F(KeptPliesTest, NextPassFollowsEveryChangeOfThePlyResults)
{
    SetItemDoubleVar(1000.0, VRD_f1, variablePart);
    SetItemDoubleVar(-300.0, VRD_f2, variablePart);
    SetItemDoubleVar(150.0, VRD_f3, variablePart);
    SetItemDoubleVar(2.0, VRD_m1, variablePart);
    SetSurfaceValues(constantPart, ReferenceTemperature - 60.0, ReferenceTemperature - 40.0,
                     ReferenceMoisture + 0.2, ReferenceMoisture);
    const LayerPointVars* const points[3] = {&LayerTop, &LayerBottom, &LayerMiddle};
    // Every point value of every layer item, as bits: those of the pending
    // records as the later passes of the run read them, then those of the
    // items (created on this read).
    auto snapshot = [&] {
        std::vector<uint64_t> bits;
        auto take = [&](Handle item) {
            bits.push_back(static_cast<uint64_t>(GetItemIntVar(item, VRY_loadtype)));
            for (const LayerPointVars* point : points)
                for (const int* vars : {point->lamStrain, point->plyStrain, point->lamStress, point->plyStress})
                    for (int c = 0; c < 3; ++c)
                        bits.push_back(std::bit_cast<uint64_t>(GetItemDoubleVar(vars[c], item)));
        };
        for (Handle layer : Stack(laminate))
            for (Handle result : ChildrenOf(layer, IT_LAYRES)) {
                for (const PendingLayerEntry& entry : PendingLayerRecords(result))
                    take(entry.record);
                for (Handle item : ChildrenOf(result, IT_LAYRESXX))
                    take(item);
            }
        return bits;
    };
    // A load edit drops the loading's results, so that the pass runs again.
    auto rerun = [&] {
        SetCurrentItem(variablePart);
        MarkItemChanged(IT_LOADPART);
        SetCurrentItem(laminate);
        return LamLoadCalc(0.0);
    };
    // A stiffness address handed out before the pass that keeps it.
    double* heldStiffness = nullptr;
    struct Edit {
        const char* name;
        std::function<void()> apply;
        bool changesValues; // the stored values change with it
    };
    const Edit edits[] = {
        {"on-axis stiffness through its address", [&] { ItemMatrix(PlyResultOf(ply, 0.0), VRP_Q_bar)[1] *= 1.3; },
         true},
        {"on-axis stiffness straight in memory", [&] { heldStiffness[1] *= 1.3; }, true},
        {"expansion coefficient at a layer's angle",
         [&] {
             Handle result = PlyResultOf(ply, 45.0);
             SetItemDoubleVar(2.0 * GetItemDoubleVar(VRP_alpha_x, result) + 1e-6, VRP_alpha_x, result);
         },
         true},
        {"result at a layer's angle deleted", [&] { DeleteStoreItem(PlyResultOf(ply, 45.0)); }, false},
        {"on-axis result deleted", [&] { DeleteStoreItem(PlyResultOf(ply, 0.0)); }, false},
    };
    for (const Edit& edit : edits) {
        Build({{0, 45, -30, 90}}, edit.name);
        ASSERT_EQ(LamLoadCalc(0.0), 1) << edit.name;
        ASSERT_NE(PlyResultOf(ply, 0.0), nullptr) << edit.name;
        ASSERT_NE(PlyResultOf(ply, 45.0), nullptr) << edit.name;
        heldStiffness = ItemMatrix(PlyResultOf(ply, 0.0), VRP_Q_bar);
        ASSERT_EQ(rerun(), 1) << edit.name;
        const std::vector<uint64_t> before = snapshot();
        edit.apply();
        ASSERT_EQ(rerun(), 1) << edit.name;
        const std::vector<uint64_t> kept = snapshot();
        ForgetKeptLayerOptics();
        ASSERT_EQ(rerun(), 1) << edit.name;
        const std::vector<uint64_t> afresh = snapshot();
        EXPECT_GT(kept.size(), 100u) << edit.name;
        EXPECT_TRUE(kept == afresh) << edit.name;
        if (edit.changesValues) {
            EXPECT_FALSE(kept == before) << edit.name;
        }
    }
}

} // namespace
