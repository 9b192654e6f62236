// The first-ply failure keeps from run to run what the layer loop works out
// from its first strength item and ply (the allowables completed, the
// criterion prepared for them, what the naming read of them). A run after a
// change of anything that set-up read must store what a run that keeps
// nothing stores.
#include "laminate/response_fixture.h"

#include "failure/criteria_internal.h"
#include "failure/failure.h"
#include "failure/fpf_internal.h"
#include "support/failuresetup.h"
#include "testcriterion.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

class KeptSetUpTest : public ResponseTest {
protected:
    void SetUp() override
    {
        ResponseTest::SetUp();
        options = GetCurrentItem(IT_GENERAL);
        strength = UsePlainTsaiWuCarbon(options, ply);
        SetItemDoubleVar(150e3, VRD_f1, variablePart);
        SetItemDoubleVar(-30e3, VRD_f2, variablePart);
        SetItemDoubleVar(12e3, VRD_f3, variablePart);
    }

    Handle Stack(const char* name)
    {
        Handle made = MakeLaminate(name);
        for (double angle : {0.0, 45.0, -45.0, 90.0, 90.0, -45.0, 45.0, 0.0})
            Layer("CE", angle);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(ReferenceTemperature, VRL_Tr, made);
        SetItemDoubleVar(ReferenceMoisture, VRL_mr, made);
        return made;
    }

    void Run(Handle onLaminate)
    {
        SetCurrentItem(onLaminate);
        SetCurrentItem(loading);
        EXPECT_EQ(LamCalcFPF(0.0), 1);
    }

    // The run on a laminate of the same lay-up with the criterion evaluated
    // point by point through an evaluate function the layer loop does not
    // prepare: it keeps nothing and takes nothing kept.
    void RunKeepingNothing(Handle onLaminate, FailureCriterionFunc pointwise)
    {
        InstalledCriterion installed(PlyFailureFunc(ply), pointwise, nullptr);
        Run(onLaminate);
    }

    // The mode texts and the bits of every reserve factor, margin and layer
    // minimum of the layer failure results, layer by layer.
    std::vector<std::string> Results(Handle onLaminate) const
    {
        std::vector<std::string> rows;
        for (Handle layer : LaminateTest::Stack(onLaminate)) {
            Handle result = CriterionFailureResultAt(layer, loading, 0.0);
            EXPECT_NE(result, nullptr);
            if (result == nullptr)
                continue;
            std::string row;
            for (const KindResultVars& kind : KindResult) {
                const char* mode = GetItemStringVar(kind.mode, result);
                row += std::string(mode != nullptr ? mode : "(none)") + "|";
                row += std::to_string(std::bit_cast<uint64_t>(GetItemDoubleVar(kind.layerRF, result))) + " ";
                for (const MarginVars& point : kind.points)
                    for (int var : {point.rf, point.ms, point.invRf})
                        row += std::to_string(std::bit_cast<uint64_t>(GetItemDoubleVar(var, result))) + " ";
            }
            rows.push_back(row);
        }
        return rows;
    }

    Handle options = nullptr;
    Handle strength = nullptr;
};

template <FailureCriterionFunc Evaluate>
void Pointwise(FailureEvalState* state)
{
    Evaluate(state);
}

TEST_F(KeptSetUpTest, ARunAfterAChangeOfWhatTheSetUpReadStoresWhatARunKeepingNothingStores)
{
    // Each change is made between two runs on the laminate that keep the
    // set-up; the second must store what the run keeping nothing stores on
    // a laminate of the same lay-up. The changes follow one another.
    struct Change {
        const char* what;
        std::function<void()> make;
        FailureCriterionFunc pointwise; // the criterion's evaluate function after the change
    };
    const Change changes[] = {
        {"a strength", [&] { SetItemDoubleVar(35e6, VRS_s2t, strength); }, Pointwise<EvalTsaiWu>},
        {"the interaction term", [&] { SetItemDoubleVar(-0.3, VRG_Tsai_Wu_F_12, options); }, Pointwise<EvalTsaiWu>},
        {"a modulus", [&] { SetItemDoubleVar(9.0e9, VRP_E_2, ply); }, Pointwise<EvalTsaiWu>},
        {"the naming's ply class", [&] { SetItemIntVar(VRP_Mechanical, 1, ply); }, Pointwise<EvalTsaiWu>},
        {"the criterion", [&] { SetItemIntVar(VRG_FFuncNUD, CRIT_HOFFMAN, options); }, Pointwise<EvalHoffman>},
        {"the criterion, to one that reads strains", [&] { SetItemIntVar(VRG_FFuncNUD, CRIT_MAX_STRAIN, options); }, Pointwise<EvalMaxStrain>},
        {"the strain it completes", [&] { SetItemDoubleVar(0.004, VRS_e2t, strength); }, Pointwise<EvalMaxStrain>},
        {"a strength it completes from", [&] { SetItemDoubleVar(1400e6, VRS_s1t, strength); }, Pointwise<EvalMaxStrain>},
        {"the strength item", [&] {
             SetItemIntVar(VRS_Type, 0, strength);
             strength = AddStrengthItem(ply, 1, {{VRS_s1t, 1200e6}, {VRS_s1c, 1000e6}, {VRS_s2t, 50e6},
                                                 {VRS_s2c, 200e6}, {VRS_s6, 60e6}});
         }, Pointwise<EvalMaxStrain>},
    };
    Handle laminate = Stack("A");
    Handle keepingNothing = Stack("B");
    Run(laminate);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Run(laminate);
        change.make();
        Run(laminate);
        RunKeepingNothing(keepingNothing, change.pointwise);
        EXPECT_EQ(Results(laminate), Results(keepingNothing));
    }
}

TEST_F(KeptSetUpTest, ARunOnAnotherLaminateOfThePlyStoresWhatARunKeepingNothingStores)
{
    // The set-up kept by the runs on one laminate (kept when a second run
    // finds the same inputs) is taken by a run on another of the same ply and
    // strength item.
    Handle first = Stack("A");
    Handle second = Stack("B");
    Handle keepingNothing = Stack("C");
    Run(first);
    Run(first);
    Run(second);
    RunKeepingNothing(keepingNothing, Pointwise<EvalTsaiWu>);
    EXPECT_EQ(Results(second), Results(keepingNothing));
}

TEST_F(KeptSetUpTest, ALoadEditAndRunChangeNoCase)
{
    // What a run reads of the case (its current-item list, where the
    // laminate's first-ply result is left pending) it reads without counting
    // a change: work kept on the case's count stays valid across load edits
    // and runs.
    Handle laminate = Stack("A");
    Run(laminate);
    for (double load : {120e3, 180e3, 150e3}) {
        SetItemDoubleVar(load, VRD_f1, variablePart);
        MarkItemChanged(IT_LOADPART);
        const uint64_t before = StoreChangeCount(IT_CASE);
        Run(laminate);
        EXPECT_EQ(StoreChangeCount(IT_CASE), before) << load;
    }
}

} // namespace
