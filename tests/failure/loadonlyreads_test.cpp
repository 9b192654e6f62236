// Load-only runs after readers: a reader that makes a run's pending results
// leaves the next run of a load edit to the load-only path, and what every
// reader sees is the same with the path switched on and off. A write into a
// result the reader made still leaves the next run to the store path.
#include "loadonly_fixture.h"

namespace {

using R = LoadOnlyReader;

class LoadOnlyReadsTest : public LoadOnlyRunTest {
public:
    // A user's write into the laminate's first-ply result of the loading.
    void FirstPlyResultWritten()
    {
        const LamFailureKeys keys = CurrentLamFailureKeys(1);
        SetCurrentItem(laminate);
        Handle response = LamFindLoadResponse(loading, theta);
        ASSERT_NE(response, nullptr);
        Handle result =
            LamFindResRF(response, keys.fN, keys.fNUD, keys.fNH, keys.fNC, keys.fNCH, keys.fNADH, keys.resType);
        ASSERT_NE(result, nullptr);
        SetItemDoubleVar(2.5, VRL_RF, result);
        VariableLoadEdit();
    }
    void VariableLoadEdit() { VariableLoad(); }
    // The new case saved once before its first run: the first save writes
    // the options' file format, an edit of the options.
    void SavedOnce() { ASSERT_EQ(WriteCaseFile((folder / "once.kdf").c_str()), 1); }
};
using T = LoadOnlyReadsTest;
using Edit = void (LoadOnlyRunTest::*)();

// A sequence and the number of its runs that must take the load-only path.
struct ReadSequence {
    LoadOnlySequence sequence;
    uint64_t loadOnlyRuns;
};

// The first run (the case saved before it), then for each reader `times` load edits, each run and read
// by it (the load edits in turn: variable, constant, both); every run after
// the first two takes the load-only path. When `written`, a write into the
// first-ply result comes before the last group's first load edit, whose run
// is a complete one. The whole case is read after the last step.
ReadSequence Reads(const char* what, int criterion, std::vector<double> angles, const std::vector<R>& readers,
                   int times, bool written)
{
    static constexpr std::pair<Edit, const char*> loadEdits[] = {{&T::VariableLoad, "variable load"},
                                                                 {&T::ConstantLoad, "constant load"},
                                                                 {&T::BothLoads, "both loads"}};
    ReadSequence made{{what, criterion, std::move(angles), {{"the first run", static_cast<Edit>(&T::SavedOnce), true, R::None}}}, 0};
    std::vector<LoadOnlyStep>& steps = made.sequence.steps;
    size_t k = 0;
    for (size_t r = 0; r < readers.size(); ++r)
        for (int n = 0; n < times; ++n, ++k) {
            if (written && r + 1 == readers.size() && n == 0)
                steps.push_back({"the first-ply result written, variable load",
                                 static_cast<Edit>(&T::FirstPlyResultWritten), true, readers[r]});
            else
                steps.push_back({loadEdits[k % 3].second, loadEdits[k % 3].first, true, readers[r]});
        }
    steps.push_back({"both loads, the whole case read", &T::BothLoads, true, R::SaveFirst});
    made.loadOnlyRuns = steps.size() - 2 - (written ? 1 : 0);
    return made;
}

TEST_F(LoadOnlyReadsTest, RunsAfterReadersTakeTheLoadOnlyPathAndReadersSeeTheSame)
{
    const std::vector<double> eight = {0, 45, -45, 90, 90, -45, 45, 0};
    const std::vector<double> sixtyFour = Repeated(eight, 8);
    const std::vector<R> each = {R::LayerFirst, R::ResponseFirst, R::SaveFirst, R::CountFirst, R::FirstPlyAlone};
    const ReadSequence sequences[] = {
        Reads("Tsai-Wu, 8 layers, each reader", CRIT_TSAI_WU, eight, each, 3, false),
        Reads("maximum stress, 8 layers, each reader", CRIT_MAX_STRESS, eight, each, 3, false),
        Reads("Tsai-Wu, 8 layers, the first-ply result alone", CRIT_TSAI_WU, eight, {R::FirstPlyAlone}, 6, false),
        Reads("maximum stress, 8 layers, readers in turn", CRIT_MAX_STRESS, eight,
              {R::FirstPlyAlone, R::CountFirst, R::FirstPlyAlone, R::LayerFirst, R::SaveFirst, R::ResponseFirst}, 1,
              false),
        Reads("Tsai-Wu, 8 layers, a result written", CRIT_TSAI_WU, eight, {R::FirstPlyAlone, R::LayerFirst}, 3,
              true),
        Reads("Tsai-Wu, 64 layers, each reader", CRIT_TSAI_WU, sixtyFour, each, 1, false),
        // One layer's items made, the others' left pending, run after run.
        Reads("Tsai-Wu, 8 layers, one layer alone", CRIT_TSAI_WU, eight, {R::OneLayerAlone, R::None}, 3, false),
        Reads("Tsai-Wu, 64 layers, one layer alone", CRIT_TSAI_WU, sixtyFour, {R::OneLayerAlone, R::None}, 1,
              false),
    };
    loadOnlyRunsTaken = &LoadOnlyRunsTaken;
    for (const ReadSequence& read : sequences) {
        const uint64_t before = LoadOnlyRunsTaken();
        ExpectSameViews(read.sequence);
        EXPECT_EQ(LoadOnlyRunsTaken() - before, read.loadOnlyRuns) << read.sequence.what;
    }
}

} // namespace
