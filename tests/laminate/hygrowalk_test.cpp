// The thermal and moisture terms of first-ply failure runs whose load parts
// sit at the laminate's reference values, load edit after load edit: a value
// the terms read, written by a reader between two runs without an edit that
// drops any result, gives the next run what a run gives that read the
// written value in a walk of its own (the run before it left nothing to
// take again: its variable part had a temperature drop).
#include "laminate/response_fixture.h"
#include "laminate/snapshot_fixture.h"

#include "failure/failure.h"
#include "laminate/laminate_internal.h"
#include "support/failuresetup.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

class HygroWalkTest : public ResponseTest {
protected:
    // A new case: the 8-layer [0/45/-45/90]s laminate of a ply with
    // strengths, both load parts at the reference values but, with
    // warmTop, the variable part's top temperature.
    void BuildCase(bool warmTop)
    {
        NewFailureCase();
        SetItemDoubleVar(warmTop ? ReferenceTemperature + 30.0 : ReferenceTemperature, VRD_tt, variablePart);
        Build(HandLaminate{{0, 45, -45, 90, 90, -45, 45, 0}});
    }

    void EditLoad(double f1)
    {
        SetItemDoubleVar(f1, VRD_f1, variablePart);
        SetItemDoubleVar(ReferenceTemperature, VRD_tt, variablePart);
        SetCurrentItem(variablePart);
        MarkItemChanged(IT_LOADPART);
    }

    void FailureRun()
    {
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
        EXPECT_EQ(LamCalcFPF(0.0), 1);
    }

    // A new case, a run and two load edits each with a run (the walks left
    // to be taken again), a third edit, the change and a run, a fourth edit
    // and a run; with keep false each run forgets the kept walks first. The
    // laminate's snapshot is taken after the last run and, with
    // afterChange, after the change's run as well.
    void RunsAroundAChange(bool keep, const std::function<void()>& change, bool afterChange,
                           std::vector<std::string>& snapshot)
    {
        RunsUpToAnEdit(keep);
        change();
        Run(keep);
        if (afterChange)
            Snapshot(laminate, "IT_LAMINATE", snapshot);
        EditLoad(2.2e5);
        Run(keep);
        Snapshot(laminate, "IT_LAMINATE", snapshot);
    }

    // A new case, a run and two load edits each with a run (at the
    // reference values, leaving their walk to be taken again), then a
    // third edit; with keep false each run forgets the kept walks first.
    void RunsUpToAnEdit(bool keep)
    {
        BuildCase(false);
        Run(keep);
        for (double f1 : {1.9e5, 2.0e5}) {
            EditLoad(f1);
            Run(keep);
        }
        EditLoad(2.1e5);
    }

    // A failure run, with keep false after forgetting the kept walks.
    void Run(bool keep)
    {
        if (!keep)
            LamForgetKeptHygroWalks();
        FailureRun();
    }

    Handle StackLayer(int k) const { return Stack(laminate)[k]; }

    Handle LayerResult(int k) const { return ChildrenOf(StackLayer(k), IT_LAYRES).at(0); }
};

// Each write in turn, after runs that leave their walk to be taken again
// (three runs at the reference values) and after a run that does not: the
// cases are the same bit for bit after the next run.
TEST_F(HygroWalkTest, AReaderWriteBetweenRunsGivesWhatAWalkOfTheWrittenValuesGives)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Write {
        const char* what;
        std::function<void()> apply;
    };
    const Write writes[] = {
        {"nothing", [] {}},
        {"a thermal term of a layer result", [&] { SetItemDoubleVar(nan, VRY_At1, LayerResult(2)); }},
        {"a moisture term of a layer result", [&] { SetItemDoubleVar(inf, VRY_Dm2, LayerResult(5)); }},
        {"the depth of a layer", [&] { SetItemDoubleVar(nan, VRY_Lzt, StackLayer(3)); }},
        {"the thickness of a layer", [&] { SetItemDoubleVar(0.0, VRY_Lt, StackLayer(6)); }},
        {"the angle of a layer result", [&] { SetItemDoubleVar(5.0, VRY_theta, LayerResult(4)); }},
        {"the top temperature of the variable part",
         [&] { SetItemDoubleVar(ReferenceTemperature + 15.0, VRD_tt, variablePart); }},
        {"the bottom moisture of the constant part",
         [&] { SetItemDoubleVar(ReferenceMoisture + 0.2, VRD_mb, constantPart); }},
        {"the reference moisture", [&] { SetItemDoubleVar(ReferenceMoisture - 0.1, VRL_mr, laminate); }},
        {"a negative zero top temperature difference",
         [&] {
             SetItemDoubleVar(-0.0, VRD_tt, variablePart);
             SetItemDoubleVar(-0.0, VRD_tb, variablePart);
             SetItemDoubleVar(0.0, VRL_Tr, laminate);
         }},
        {"the ply's physical kind", [&] { SetItemIntVar(VRP_Physical, 1, ply); }},
        {"the ply's moisture expansion", [&] { SetItemDoubleVar(DBL_MAX, VRP_beta_2, ply); }},
        {"a layer item of the loading",
         [&] {
             SetCurrentItem(LayerResult(1));
             Handle item = CreateStoreItem(IT_LAYRESXX);
             ASSERT_NE(item, nullptr);
             SetItemHandleVar(VRY_hLoading, item, loading);
             SetItemIntVar(VRY_loadtype, LLR_CONST_TEMP, item);
         }},
    };
    for (const Write& write : writes) {
        RunsUpToAnEdit(true);
        write.apply();
        FailureRun();
        std::vector<std::string> taken;
        Snapshot(laminate, "IT_LAMINATE", taken);

        BuildCase(true);
        FailureRun();
        EditLoad(2.1e5);
        write.apply();
        FailureRun();
        std::vector<std::string> walked;
        Snapshot(laminate, "IT_LAMINATE", walked);
        EXPECT_TRUE(taken == walked) << write.what << FirstDifferences(taken, walked);
    }
}

// Writes to the layers and plies between runs whose walks are taken again:
// each run gives what a run gives that keeps nothing of the plies and layers
// from run to run (the kept ply checks, stack and walk forgotten before
// every run).
TEST_F(HygroWalkTest, AWriteToTheLayersOrPliesGivesWhatARunKeepingNothingGives)
{
    struct Write {
        const char* what;
        std::function<void()> apply;
    };
    const Write writes[] = {
        {"nothing", [] {}},
        {"the ply's in-plane constant", [&] { SetItemDoubleVar(DBL_MAX, VRP_E_2, ply); }},
        {"the ply's thermal expansion", [&] { SetItemDoubleVar(DBL_MAX, VRP_alpha_1, ply); }},
        {"the ply's moisture expansion", [&] { SetItemDoubleVar(DBL_MAX, VRP_beta_2, ply); }},
        {"the ply's physical kind", [&] { SetItemIntVar(VRP_Physical, 1, ply); }},
        {"the ply of a layer",
         [&] {
             Handle other = MakePly("CE2");
             SetItemHandleVar(VRY_LhPly, StackLayer(3), other);
         }},
        {"the thickness of a layer", [&] { SetItemDoubleVar(2.0 * CarbonEpoxy.t, VRY_Lt, StackLayer(6)); }},
        {"the stack's layer count", [&] { SetItemIntVar(VRL_n, 6, laminate); }},
        {"a layer moved to the top of the stack",
         [&] {
             Handle layer = StackLayer(7);
             UnlinkChildItem(layer);
             InsertChildItem(laminate, layer, StackLayer(0));
         }},
    };
    for (const Write& write : writes) {
        std::vector<std::string> snapshots[2];
        for (bool keep : {true, false})
            RunsAroundAChange(keep, write.apply, false, snapshots[keep ? 0 : 1]);
        EXPECT_TRUE(snapshots[0] == snapshots[1]) << write.what << FirstDifferences(snapshots[0], snapshots[1]);
    }
}

// The thermal and moisture items of a run's load response, whose calls after
// the first only write their items where the first took their differences
// along, get the bits that each call gives on its own on the same item. The
// cases give zero and non-zero differences in either part and kind, -0
// surface values, an undefined surface value (no differences taken along)
// and a ply without moisture expansion (no load of that kind), each after a
// run at the reference values.
TEST_F(HygroWalkTest, TheThermalAndMoistureItemsOfARunAreThoseOfEachCallOnItsOwn)
{
    constexpr double Tr = ReferenceTemperature, Mr = ReferenceMoisture;
    struct Surfaces {
        double tTop, tBottom, mTop, mBottom;
    };
    struct Case {
        const char* what;
        Surfaces variable, constant;
        bool moistureExpansion;
    };
    const Surfaces reference{Tr, Tr, Mr, Mr};
    const Case cases[] = {
        {"every part at the reference", reference, reference, true},
        {"a warm top of the variable part", {Tr + 30.0, Tr, Mr, Mr}, reference, true},
        {"a moist constant part", reference, {Tr, Tr, Mr + 0.3, Mr + 0.1}, true},
        {"a uniformly moist variable part", {Tr, Tr, Mr + 0.2, Mr + 0.2}, reference, true},
        {"a uniform cooling of the constant part", reference, {Tr - 20.0, Tr - 20.0, Mr, Mr}, true},
        {"-0 surface values of the constant part", reference, {-0.0, -0.0, -0.0, -0.0}, true},
        {"an undefined bottom moisture of the constant part", reference, {Tr, Tr, Mr, DBL_MAX}, true},
        {"an undefined top temperature of the variable part", {DBL_MAX, Tr, Mr, Mr}, reference, true},
        {"a ply without moisture expansion", {Tr + 10.0, Tr, Mr + 0.2, Mr}, reference, false},
    };
    constexpr std::pair<int, int> hygroTypes[] = {{LLR_VAR_TEMP, QC_TEMPERATURE},
                                                  {LLR_VAR_MOIST, QC_MOISTURE},
                                                  {LLR_CONST_TEMP, QC_TEMPERATURE},
                                                  {LLR_CONST_MOIST, QC_MOISTURE}};
    for (const Case& c : cases) {
        BuildCase(false);
        FailureRun();
        EditLoad(2.0e5);
        if (!c.moistureExpansion)
            SetItemDoubleVar(DBL_MAX, VRP_beta_2, ply);
        SetSurfaceValues(variablePart, c.variable.tTop, c.variable.tBottom, c.variable.mTop, c.variable.mBottom);
        SetSurfaceValues(constantPart, c.constant.tTop, c.constant.tBottom, c.constant.mTop, c.constant.mBottom);
        FailureRun();
        const std::vector<Handle> responses = ChildrenOf(laminate, IT_LAMLRSP);
        ASSERT_EQ(responses.size(), 1u) << c.what;
        Handle items[std::size(hygroTypes)] = {};
        for (Handle item : ChildrenOf(responses[0], IT_LAMLRSXX))
            for (size_t k = 0; k < std::size(hygroTypes); ++k)
                if (GetItemIntVar(item, VRL_loadtype) == hygroTypes[k].first && items[k] == nullptr)
                    items[k] = item;
        std::vector<double> run;
        for (Handle item : items) {
            ASSERT_NE(item, nullptr) << c.what;
            const std::vector<double> values = ResponseValues(item);
            run.insert(run.end(), values.begin(), values.end());
        }

        size_t n = 0;
        for (size_t k = 0; k < std::size(hygroTypes); ++k) {
            const auto [type, quantity] = hygroTypes[k];
            SetCurrentItem(laminate);
            LamGetResultAtAngle(0.0);
            SetCurrentItem(responses[0]);
            SetCurrentItem(type < LLR_CONST_ACT ? variablePart : constantPart);
            SetCurrentItem(items[k]);
            ASSERT_EQ(LamCalcLayerHygroTerms(quantity, 0.0), 1) << c.what;
            n += ExpectResponseBits(&run[n], items[k], std::string(c.what) + ": load type " + std::to_string(type));
        }
    }
}

// Load edits and runs whose parts' thermal and moisture items take a copy of
// the zero response's image, run after run, with their surface values, a
// layer's thickness or the ply's stiffness changed between some of them:
// after each run the case is what a run gives that keeps nothing of the
// load parts' responses and walks from run to run (the parts take their kept
// responses where their term items hold the kept images).
TEST_F(HygroWalkTest, TermItemsCopiedFromTheZeroImageGiveWhatARunKeepingNothingGives)
{
    constexpr double Tr = ReferenceTemperature, Mr = ReferenceMoisture;
    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    // The variable or constant part of the case of the step (each series of
    // runs builds its own case).
    auto surfaces = [&](bool variable, double tt, double tb, double mt, double mb) {
        return [=, this] { SetSurfaceValues(variable ? variablePart : constantPart, tt, tb, mt, mb); };
    };
    const std::function<void()> atReference = [&] {
        SetSurfaceValues(variablePart, Tr, Tr, Mr, Mr);
        SetSurfaceValues(constantPart, Tr, Tr, Mr, Mr);
    };
    const Step steps[] = {
        {"at the reference", atReference},
        {"at the reference again", atReference},
        {"at the reference a third time", atReference},
        {"a warm top of the variable part", surfaces(true, Tr + 30.0, Tr, Mr, Mr)},
        {"back at the reference", atReference},
        {"at the reference after the warm top", atReference},
        {"a moist variable part", surfaces(true, Tr, Tr, Mr + 0.2, Mr)},
        {"back at the reference after the variable moisture", atReference},
        {"at the reference after the variable moisture", atReference},
        {"a moist constant part", surfaces(false, Tr, Tr, Mr + 0.3, Mr + 0.1)},
        {"back at the reference after the moisture", atReference},
        {"at the reference once more", atReference},
        {"a thicker layer", [&] { SetItemDoubleVar(2.0 * CarbonEpoxy.t, VRY_Lt, StackLayer(2)); }},
        {"at the reference with the thicker layer", atReference},
        {"a stiffer ply", [&] { SetItemDoubleVar(1.5 * CarbonEpoxy.E1, VRP_E_1, ply); }},
        {"at the reference with the stiffer ply", atReference},
        {"a uniform cooling of the constant part", surfaces(false, Tr - 20.0, Tr - 20.0, Mr, Mr)},
        {"at the reference after the cooling", atReference},
        {"at the reference to end", atReference},
    };
    std::vector<std::string> snapshots[2][std::size(steps)];
    for (bool keep : {true, false}) {
        BuildCase(false);
        double f1 = 1.8e5;
        for (size_t k = 0; k < std::size(steps); ++k) {
            EditLoad(f1 += 1.0e4);
            steps[k].apply();
            if (!keep) {
                LamForgetKeptLaminateMatrices();
                LamForgetKeptHygroWalks();
            }
            FailureRun();
            Snapshot(laminate, "IT_LAMINATE", snapshots[keep ? 0 : 1][k]);
        }
    }
    for (size_t k = 0; k < std::size(steps); ++k)
        EXPECT_TRUE(snapshots[0][k] == snapshots[1][k])
            << steps[k].what << FirstDifferences(snapshots[0][k], snapshots[1][k]);
}

// Changes to the layers' results between runs whose walks are taken again,
// at the first and at the last layer: the run after the change and the next
// one give what runs give that keep nothing from run to run. A NaN term is what a walk of zero
// differences shows of a term; a layer result made before the layer's
// result, at its angle or another, changes which result a walk finds or not.
TEST_F(HygroWalkTest, AChangeToALayerResultGivesWhatARunKeepingNothingGives)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Change {
        const char* what;
        std::function<void(int)> apply;
    };
    // A layer result of the angle made first among the layer's children.
    auto resultFirst = [this](int k, double angle) {
        SetCurrentItem(StackLayer(k));
        Handle result = CreateStoreItem(IT_LAYRES);
        ASSERT_NE(result, nullptr);
        SetItemDoubleVar(angle, VRY_theta, result);
        Handle before = LayerResult(k);
        UnlinkChildItem(result);
        ASSERT_EQ(InsertChildItem(StackLayer(k), result, before), 0);
    };
    // A layer item of the load type under the layer's result, of the loading.
    auto layerItem = [this](int k, Handle of, int loadType) {
        SetCurrentItem(LayerResult(k));
        Handle item = CreateStoreItem(IT_LAYRESXX);
        ASSERT_NE(item, nullptr);
        SetItemHandleVar(VRY_hLoading, item, of);
        SetItemIntVar(VRY_loadtype, loadType, item);
    };
    const Change changes[] = {
        {"nothing", [](int) {}},
        {"a thermal term through an accessor", [&](int k) { SetItemDoubleVar(nan, VRY_Bt2, LayerResult(k)); }},
        {"a thermal term through a writable address",
         [&](int k) { *static_cast<double*>(GetItemVarPtr(VRY_At0, LayerResult(k))) = nan; }},
        {"a moisture term through a writable address",
         [&](int k) { *static_cast<double*>(GetItemVarPtr(VRY_Dm1, LayerResult(k))) = nan; }},
        {"a layer result at the angle made first", [&](int k) { resultFirst(k, 0.0); }},
        {"a layer result at another angle made first", [&](int k) { resultFirst(k, 30.0); }},
        {"a layer item of the loading", [&](int k) { layerItem(k, loading, LLR_VAR_MOIST); }},
        {"a layer item of another loading",
         [&](int k) {
             Handle other = CreateStoreItem(IT_LOADING);
             ASSERT_NE(other, nullptr);
             layerItem(k, other, LLR_VAR_TEMP);
         }},
    };
    for (const Change& change : changes)
        for (int k : {0, 7}) {
            std::vector<std::string> snapshots[2];
            for (bool keep : {true, false})
                RunsAroundAChange(
                    keep, [&] { change.apply(k); }, true, snapshots[keep ? 0 : 1]);
            EXPECT_TRUE(snapshots[0] == snapshots[1])
                << change.what << " at layer " << k << FirstDifferences(snapshots[0], snapshots[1]);
        }
}

// A run whose walk is taken again notes each pending layer result changed as
// a run that walks notes it: the count of layer results moves by as much.
TEST_F(HygroWalkTest, ARunTakingItsWalkAgainMovesTheLayerResultCountAsAWalkDoes)
{
    uint64_t moved[2] = {};
    for (bool keep : {true, false}) {
        RunsUpToAnEdit(true);
        if (!keep)
            LamForgetKeptHygroWalks();
        const uint64_t before = StoreChangeCount(IT_LAYRES);
        FailureRun();
        moved[keep ? 0 : 1] = StoreChangeCount(IT_LAYRES) - before;
    }
    EXPECT_GT(moved[0], 0u);
    EXPECT_EQ(moved[0], moved[1]);
}

// The runs read the laminate result's matrices through read-only addresses:
// a load edit and a run leave the count of laminate results as it was, so
// that work may be keyed on it; the writable address of a matrix still
// moves it.
TEST_F(HygroWalkTest, ALoadEditAndARunLeaveTheLaminateResultCountAlone)
{
    BuildCase(false);
    FailureRun();
    for (double f1 : {1.9e5, 2.0e5, 2.1e5}) {
        const uint64_t before = StoreChangeCount(IT_LAMRES);
        EditLoad(f1);
        FailureRun();
        EXPECT_EQ(StoreChangeCount(IT_LAMRES), before) << f1;
    }
    Handle result = ChildrenOf(laminate, IT_LAMRES).at(0);
    const uint64_t before = StoreChangeCount(IT_LAMRES);
    EXPECT_EQ(GetItemVarPtr(VRL_CA, result), GetItemVarPtrToRead(VRL_CA, result));
    EXPECT_GT(StoreChangeCount(IT_LAMRES), before);
}

// Shared terms renewed for the next response hold what new ones hold, member
// by member, but for their lists: each emptied with its room kept, and the
// layers kept as they were.
TEST(HygroTermsSharedTest, RenewedTermsAreNewButForTheRoomOfTheirListsAndTheLayers)
{
    int items[4];
    const Handle a = reinterpret_cast<Handle>(&items[0]), b = reinterpret_cast<Handle>(&items[1]);
    HygroTermsShared used;
    used.inPlane = 1;
    used.expansion[0] = 0;
    used.expansion[1] = 1;
    used.layersRead = true;
    used.laminate = a;
    used.loading = b;
    used.theta = 45.0;
    used.stack.assign(8, a);
    used.layers.resize(3);
    used.layers[1].layer = b;
    used.layers[1].t = 0.125;
    used.profiles.assign(8, {1.0, 2.0});
    used.zeroResponseKnown = true;
    used.zeroResponseOf[0] = a;
    used.zeroResponseOf[1] = b;
    used.zeroResponse.written = 7;
    used.zeroResponse.values.fill(-3.0);
    used.zeroImageStamp = 11;
    for (auto& row : used.zeroImageWritten)
        for (uint64_t& stamp : row)
            stamp = 5;
    used.stackChecked = true;
    used.checkedLaminate = a;
    used.checkedStack.assign(8, b);
    used.plies.assign(8, a);
    used.checkedPlies = &used.plies;
    used.resistanceKnown = true;
    used.resistance = 2.5;
    used.resistances.assign(8, 0.5);
    used.toDefer.resize(8);
    LayerDifferences differences[2][2];
    used.responseDifferences = differences;
    for (auto& row : used.walked)
        for (HygroTermsShared::WalkedSlot& slot : row) {
            slot.walked = true;
            slot.top = slot.bottom = slot.reference = 1.5;
            slot.zero = false;
            std::fill(slot.resultants, slot.resultants + 6, 4.0);
        }
    used.walkedAll = true;
    const size_t room = used.stack.capacity();

    RenewHygroTermsShared(used);
    const HygroTermsShared fresh;
    EXPECT_EQ(used.inPlane, fresh.inPlane);
    EXPECT_EQ(used.expansion[0], fresh.expansion[0]);
    EXPECT_EQ(used.expansion[1], fresh.expansion[1]);
    EXPECT_EQ(used.layersRead, fresh.layersRead);
    EXPECT_EQ(used.laminate, fresh.laminate);
    EXPECT_EQ(used.loading, fresh.loading);
    EXPECT_EQ(std::memcmp(&used.theta, &fresh.theta, sizeof used.theta), 0);
    EXPECT_EQ(used.zeroResponseKnown, fresh.zeroResponseKnown);
    EXPECT_EQ(used.zeroResponseOf[0], fresh.zeroResponseOf[0]);
    EXPECT_EQ(used.zeroResponseOf[1], fresh.zeroResponseOf[1]);
    EXPECT_EQ(used.zeroResponse.written, fresh.zeroResponse.written);
    EXPECT_EQ(std::memcmp(used.zeroResponse.values.data(), fresh.zeroResponse.values.data(),
                          sizeof used.zeroResponse.values),
              0);
    EXPECT_EQ(used.zeroImageStamp, fresh.zeroImageStamp);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(used.zeroImageWritten[k / 2][k % 2], fresh.zeroImageWritten[k / 2][k % 2]) << k;
    EXPECT_EQ(used.stackChecked, fresh.stackChecked);
    EXPECT_EQ(used.checkedLaminate, fresh.checkedLaminate);
    EXPECT_EQ(used.checkedPlies, fresh.checkedPlies);
    EXPECT_EQ(used.resistanceKnown, fresh.resistanceKnown);
    EXPECT_EQ(std::memcmp(&used.resistance, &fresh.resistance, sizeof used.resistance), 0);
    EXPECT_EQ(used.responseDifferences, fresh.responseDifferences);
    for (int k = 0; k < 4; ++k) {
        const HygroTermsShared::WalkedSlot& slot = used.walked[k / 2][k % 2];
        const HygroTermsShared::WalkedSlot& made = fresh.walked[k / 2][k % 2];
        EXPECT_EQ(slot.walked, made.walked) << k;
        EXPECT_EQ(slot.zero, made.zero) << k;
        EXPECT_EQ(std::memcmp(&slot.top, &made.top, sizeof slot.top), 0) << k;
        EXPECT_EQ(std::memcmp(&slot.bottom, &made.bottom, sizeof slot.bottom), 0) << k;
        EXPECT_EQ(std::memcmp(&slot.reference, &made.reference, sizeof slot.reference), 0) << k;
        EXPECT_EQ(std::memcmp(slot.resultants, made.resultants, sizeof slot.resultants), 0) << k;
    }
    EXPECT_EQ(used.walkedAll, fresh.walkedAll);
    // The lists: empty, with their room.
    EXPECT_TRUE(used.stack.empty());
    EXPECT_TRUE(used.profiles.empty());
    EXPECT_TRUE(used.checkedStack.empty());
    EXPECT_TRUE(used.plies.empty());
    EXPECT_TRUE(used.resistances.empty());
    EXPECT_TRUE(used.toDefer.empty());
    EXPECT_EQ(used.stack.capacity(), room);
    EXPECT_GE(used.profiles.capacity(), 8u);
    EXPECT_GE(used.toDefer.capacity(), 8u);
    // The layers as they were.
    ASSERT_EQ(used.layers.size(), 3u);
    EXPECT_EQ(used.layers[1].layer, b);
    EXPECT_EQ(used.layers[1].t, 0.125);
}

} // namespace
