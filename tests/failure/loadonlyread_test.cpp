// A case read from a file gives each ply an environment set and strength
// sets, which the ply's values and the allowables of its strength items are
// read from. Reading them must count no change of those sets: a first-ply
// run after the read then finds the counts of what it reads as it left them,
// and load edits take the load-only path as they do in a case built in the
// session; readers see the same as with the path switched off.
#include "loadonly_fixture.h"

namespace {

using T = LoadOnlyRunTest;
using R = LoadOnlyReader;

constexpr bool Runs = true;

// The case saved and read back right after its first run, then load edits
// (variable, constant, both in turn) read by each reader in turn, some
// unread two in a row; the whole case read after the last.
LoadOnlySequence AfterReading(const char* what, int criterion, std::vector<double> angles)
{
    static constexpr std::pair<void (T::*)(), const char*> loadEdits[] = {
        {&T::VariableLoad, "variable load"}, {&T::ConstantLoad, "constant load"}, {&T::BothLoads, "both loads"}};
    static constexpr R readers[] = {R::None, R::None, R::LayerFirst,    R::None, R::None, R::ResponseFirst,
                                    R::None, R::None, R::SaveFirst,     R::None, R::None, R::CountFirst,
                                    R::None, R::None, R::DeleteFirst,   R::None, R::None, R::CopyFirst};
    LoadOnlySequence sequence{what,
                              criterion,
                              std::move(angles),
                              {{"the first run", &T::NoEdit, Runs, R::None},
                               {"the case saved and read back", &T::SaveAndReadBack, Runs, R::None}}};
    for (size_t k = 0; k < std::size(readers); ++k)
        sequence.steps.push_back({loadEdits[k % 3].second, loadEdits[k % 3].first, Runs, readers[k]});
    sequence.steps.push_back({"both loads, the whole case read", &T::BothLoads, Runs, R::SaveFirst});
    return sequence;
}

// Before the read no run can take the load-only path (the first run of a
// laminate takes the store path), so every run that takes it in the play
// with the path on comes after the read.
TEST_F(LoadOnlyRunTest, ReadersSeeTheSameAfterTheCaseIsReadBack)
{
    const LoadOnlySequence sequences[] = {
        AfterReading("Tsai-Wu, 8 layers, after reading", CRIT_TSAI_WU, {0, 45, -45, 90, 90, -45, 45, 0}),
        AfterReading("maximum stress, 4 layers, after reading", CRIT_MAX_STRESS, {0, 60, -60, 90}),
    };
    loadOnlyRunsTaken = &LoadOnlyRunsTaken;
    for (const LoadOnlySequence& sequence : sequences)
        ExpectSameViews(sequence);
}

// After the read, load edits left unread: the first run after the read and
// the one after it take the store path (the first leaves the template, the
// second the start of the path), every later one the load-only path; none
// moves the count of a type it only reads.
TEST_F(LoadOnlyRunTest, RunsAfterTheCaseIsReadBackTakeTheLoadOnlyPath)
{
    std::vector<LoadOnlyStep> steps = {{"the first run", &T::NoEdit, Runs, R::None},
                                       {"the case saved and read back", &T::SaveAndReadBack, Runs, R::None}};
    constexpr int loadEdits = 6;
    for (int n = 0; n < loadEdits; ++n)
        steps.push_back({"variable load", &T::VariableLoad, Runs, R::None});
    const LoadOnlySequence sequence{"Tsai-Wu, after reading", CRIT_TSAI_WU, {0, 45, -45, 90}, steps};
    uint64_t serial = 0;
    const uint64_t before = LoadOnlyRunsTaken();
    const std::vector<LoadOnlyView> views = Play(sequence, true, serial);
    EXPECT_EQ(LoadOnlyRunsTaken() - before, static_cast<uint64_t>(loadEdits - 1));
    // What a load edit and its run move after the read, as before it.
    const std::vector<std::string> moved = {
        "edit IT_CASE",    "edit IT_LAMINATE", "edit IT_LOADPART", "edit IT_LAYRES",   "edit IT_LAYRESRF",
        "edit IT_LAMLRSP", "edit IT_LAMLRSXX", "run IT_LAMINATE",  "run IT_LAYRES",    "run IT_LAYRESRF",
        "run IT_LAMLRSP",  "run IT_LAMLRSXX"};
    for (size_t k = 3; k < views.size(); ++k)
        EXPECT_EQ(views[k].moved, moved) << "step " << k;
}

// The ply of the case read back selects its environment set, and its
// strength item a strength set: reading a redirected value counts no change
// of the set it is taken from, writing one counts a change of the set and of
// the ply or strength item.
TEST_F(LoadOnlyRunTest, RedirectedValuesCountChangesOfTheirSetsOnlyWhenWritten)
{
    const LoadOnlySequence sequence{"read back", CRIT_TSAI_WU, {0, 90},
                                    {{"the case saved and read back", &T::SaveAndReadBack, false, R::None}}};
    uint64_t serial = 0;
    Play(sequence, false, serial);
    ASSERT_NE(SelectedStrengthSet(strength), nullptr);
    struct Case {
        const char* what;
        Handle item;
        int var;
        int setType;
        double written;
    };
    const Case cases[] = {
        {"a ply modulus", ply, VRP_E_2, IT_PLYENVIRON, 9.25e9},
        {"a ply expansion", ply, VRP_alpha_1, IT_PLYENVIRON, -1.5e-7},
        {"an allowable", strength, VRS_s2t, IT_STRESSSET, 41e6},
    };
    for (const Case& c : cases) {
        const uint64_t set = StoreChangeCount(c.setType), own = StoreChangeCount(c.item->type);
        (void)GetItemDoubleVar(c.var, c.item);
        (void)GetItemVarAddressToRead(c.var, c.item);
        EXPECT_EQ(StoreChangeCount(c.setType), set) << c.what << " read";
        EXPECT_EQ(StoreChangeCount(c.item->type), own) << c.what << " read";
        SetItemDoubleVar(c.written, c.var, c.item);
        EXPECT_GT(StoreChangeCount(c.setType), set) << c.what << " written";
        EXPECT_GT(StoreChangeCount(c.item->type), own) << c.what << " written";
        // The write went to the set, where the read finds it.
        EXPECT_EQ(GetItemDoubleVar(c.var, c.item), c.written) << c.what;
        EXPECT_NE(GetItemDoubleVarDirect(c.var, c.item), c.written) << c.what;
    }
}

} // namespace
