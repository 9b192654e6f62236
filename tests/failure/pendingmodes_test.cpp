// Layer failure results that a first-ply failure run leaves pending take the
// mode texts and criticalities of the run's critical-layer step when they are
// created, from what the step noted for them: the notes of the run that
// noted last held by layer ahead of the others (for a laminate of few
// layers), which move among the others when another run notes. Whatever
// order the results are created or given up in, with the results of another
// loading, another laminate and earlier runs pending beside them, the case
// holds what runs that create every result at once leave.
#include "laminate/response_fixture.h"
#include "laminate/snapshot_fixture.h"

#include "failure/failure.h"
#include "laminate/laminate_internal.h"
#include "support/failuresetup.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A step of a sequence of edits, runs and reads of the case.
enum class Step {
    RunFirst,            // a failure run of the first loading
    RunSecond,           // a failure run of the second loading
    EditFirst,           // an edit of the first loading's variable load
    EditSecond,          // an edit of the second loading's variable load
    ReadFirstBackwards,  // the first loading's layer results read from the last layer to the first
    ReadSecondBackwards, // the second loading's likewise
    ReadFirstEveryOther, // the first loading's layer results of every other layer read, from the second
    RunOther,            // a failure run of the first loading on the other laminate
    EditOtherLayer,      // an edit of a layer angle of the other laminate
    ReadOtherBackwards,  // the other laminate's layer results read from the last layer to the first
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

const Sequence Sequences[] = {
    {"both loadings run, then read backwards",
     {Step::RunFirst, Step::RunSecond, Step::ReadFirstBackwards, Step::ReadSecondBackwards}},
    {"the first loading edited and run while the second's results wait",
     {Step::RunFirst, Step::RunSecond, Step::EditFirst, Step::RunFirst, Step::ReadFirstEveryOther, Step::EditSecond,
      Step::RunSecond, Step::ReadSecondBackwards}},
    {"a second run that finds the results of the first pending",
     {Step::RunFirst, Step::RunFirst, Step::EditFirst, Step::RunFirst, Step::ReadFirstBackwards}},
    {"some results read, then given up by an edit before the other loading runs",
     {Step::RunFirst, Step::ReadFirstEveryOther, Step::EditFirst, Step::RunSecond, Step::RunFirst,
      Step::EditSecond, Step::RunSecond}},
    {"the second loading's results given up while the first's are noted last",
     {Step::RunSecond, Step::RunFirst, Step::EditSecond, Step::RunSecond, Step::EditFirst, Step::RunFirst,
      Step::ReadSecondBackwards}},
    {"the other laminate run while the results of the first wait, then both read backwards",
     {Step::RunFirst, Step::RunOther, Step::ReadFirstBackwards, Step::ReadOtherBackwards}},
    {"the first laminate's results given up and read while the other's are noted last",
     {Step::RunOther, Step::RunFirst, Step::RunOther, Step::EditFirst, Step::RunFirst, Step::ReadFirstEveryOther,
      Step::RunOther, Step::EditOtherLayer, Step::RunFirst, Step::ReadOtherBackwards}},
    {"the other laminate run between a first run and a second that finds its results pending",
     {Step::RunFirst, Step::RunOther, Step::RunFirst, Step::RunSecond, Step::EditFirst, Step::RunOther,
      Step::ReadFirstEveryOther}},
};

// Laminates of few layers (their notes held by layer) and of more.
const std::vector<double> Stacks[] = {
    {0, 45, -45, 90, 90, -45, 45, 0},
    {0, 45, -45, 90, 0, 45, -45, 90, 0, 45, -45, 90, 90, -45, 45, 0, 90, -45, 45, 0},
};

class PendingModesTest : public ResponseTest {
protected:
    void TearDown() override
    {
        SetLayerResponsesPending(true);
        FreeFailureCriteria();
        ResponseTest::TearDown();
    }

    // A new case with the laminate, its ply and two loadings.
    void BuildCase(const std::vector<double>& angles)
    {
        CreateStoreItem(IT_CASE);
        ply = MakePly("CE");
        MakeUnidirectionalPly(ply);
        AddCarbonStrengthSets(ply);
        SetPlainFailureOptions(GetCurrentItem(IT_GENERAL), CRIT_TSAI_WU);
        loading = CreateStoreItem(IT_LOADING);
        SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
        variablePart = MakeLoadPart(LOAD_PART_VARIABLE);
        SetItemDoubleVar(2.0e5, VRD_f1, variablePart);
        SetItemDoubleVar(-0.5e5, VRD_f2, variablePart);
        SetItemDoubleVar(0.3e5, VRD_f3, variablePart);
        SetItemDoubleVar(20.0, VRD_m1, variablePart);
        constantPart = MakeLoadPart(LOAD_PART_CONSTANT);
        second = CreateStoreItem(IT_LOADING);
        SetItemIntVar(VRD_Type, LOAD_FORCEM, second);
        secondPart = MakeLoadPart(LOAD_PART_VARIABLE);
        SetItemDoubleVar(-0.7e5, VRD_f2, secondPart);
        SetItemDoubleVar(0.2e5, VRD_f3, secondPart);
        SetItemDoubleVar(-15.0, VRD_m1, secondPart);
        MakeLoadPart(LOAD_PART_CONSTANT);
        other = Build(HandLaminate{angles}, "M");
        Build(HandLaminate{angles});
    }

    static void FailureRun(Handle onLaminate, Handle forLoading)
    {
        SetCurrentItem(forLoading);
        SetCurrentItem(onLaminate);
        EXPECT_EQ(LamCalcFPF(0.0), 1);
    }

    void EditLoad(Handle part, double f1)
    {
        SetItemDoubleVar(f1, VRD_f1, part);
        SetCurrentItem(part);
        MarkItemChanged(IT_LOADPART);
    }

    // The children of the loading's layer results, created where they are
    // pending, layer by layer in the order given.
    static void ReadLayers(Handle onLaminate, Handle forLoading, const std::vector<int>& order)
    {
        const std::vector<Handle> layers = Stack(onLaminate);
        for (int k : order)
            for (Handle layerResult : ChildrenOf(layers[static_cast<size_t>(k)], IT_LAYRES))
                for (Handle child : ChildrenOf(layerResult, IT_LAYRESRF)) {
                    if (GetItemPtrVar(VRY_fLoading, child) == forLoading) {
                        EXPECT_NE(GetItemStringVar(VRY_FailureMode, child), nullptr);
                    }
                }
    }

    void Do(Step step, int round)
    {
        const int n = static_cast<int>(Stack(laminate).size());
        std::vector<int> backwards(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            backwards[static_cast<size_t>(k)] = n - 1 - k;
        std::vector<int> everyOther;
        for (int k = 1; k < n; k += 2)
            everyOther.push_back(k);
        switch (step) {
        case Step::RunFirst: FailureRun(laminate, loading); break;
        case Step::RunSecond: FailureRun(laminate, second); break;
        case Step::EditFirst: EditLoad(variablePart, 2.1e5 + 1.0e4 * round); break;
        case Step::EditSecond: EditLoad(secondPart, 0.4e5 - 1.0e4 * round); break;
        case Step::ReadFirstBackwards: ReadLayers(laminate, loading, backwards); break;
        case Step::ReadSecondBackwards: ReadLayers(laminate, second, backwards); break;
        case Step::ReadFirstEveryOther: ReadLayers(laminate, loading, everyOther); break;
        case Step::RunOther: FailureRun(other, loading); break;
        case Step::EditOtherLayer: {
            Handle layer = Stack(other)[1];
            SetItemDoubleVar(30.0 + round, VRY_Ltheta, layer);
            SetCurrentItem(layer);
            MarkItemChanged(IT_LAYER);
            break;
        }
        case Step::ReadOtherBackwards: ReadLayers(other, loading, backwards); break;
        }
    }

    // The laminate's subtree after the sequence, with the layers' failure
    // results left pending or created at once.
    std::vector<std::string> RunSequence(const std::vector<double>& angles, const Sequence& sequence, bool pending)
    {
        SetLayerResponsesPending(pending);
        BuildCase(angles);
        for (size_t s = 0; s < sequence.steps.size(); ++s)
            Do(sequence.steps[s], static_cast<int>(s));
        std::vector<std::string> lines;
        Snapshot(laminate, "laminate", lines);
        Snapshot(other, "other", lines);
        return lines;
    }

    Handle second = nullptr;
    Handle secondPart = nullptr;
    Handle other = nullptr;
};

TEST_F(PendingModesTest, PendingLayerResultsCreatedOrGivenUpInAnyOrderHoldWhatResultsCreatedAtOnceHold)
{
    for (const std::vector<double>& angles : Stacks)
        for (const Sequence& sequence : Sequences) {
            const std::string what = std::to_string(angles.size()) + " layers, " + sequence.name;
            const std::vector<std::string> eager = RunSequence(angles, sequence, false);
            const std::vector<std::string> lazy = RunSequence(angles, sequence, true);
            EXPECT_TRUE(lazy == eager) << what << FirstDifferences(lazy, eager);
            // The runs named modes and ranked layers.
            EXPECT_TRUE(std::any_of(eager.begin(), eager.end(), [](const std::string& line) {
                return line.find("FailureMode ") != std::string::npos && line.find("FailureMode (null)") == std::string::npos &&
                       line.find("FailureMode -") == std::string::npos;
            })) << what;
        }
}

} // namespace
