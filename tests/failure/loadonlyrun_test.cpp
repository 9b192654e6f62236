// First-ply-failure runs whose only change since the last run is the load may
// take a path of their own (SetLoadOnlyRunsOn). Readers must not tell the
// two paths apart: after every step of sequences of load edits, other edits,
// runs and readers that meet the results in different orders, what they see
// with the path switched on equals what they see with it off.
#include "loadonly_fixture.h"

namespace {

using T = LoadOnlyRunTest;
using R = LoadOnlyReader;

constexpr bool Runs = true, NoRun = false;

// Each edit of the list, then load edits after it (variable, constant, both
// in turn, read by each reader in turn, some unread two in a row, so that
// runs meet what runs before them left unread); the whole case is read after
// the last step.
LoadOnlySequence Sequence(const char* what, int criterion, std::vector<double> angles,
                          const std::vector<LoadOnlyStep>& edits, int loadEditsAfterEach)
{
    static constexpr std::pair<void (T::*)(), const char*> loadEdits[] = {
        {&T::VariableLoad, "variable load"}, {&T::ConstantLoad, "constant load"}, {&T::BothLoads, "both loads"}};
    static constexpr R readers[] = {R::LayerFirst,  R::None,      R::None, R::ResponseFirst, R::None,
                                    R::DeleteFirst, R::SaveFirst, R::None, R::CopyFirst,     R::CountFirst};
    LoadOnlySequence sequence{what, criterion, std::move(angles), {{"the first run", &T::NoEdit, Runs, R::None}}};
    size_t k = 0;
    auto addLoadEdits = [&] {
        for (int n = 0; n < loadEditsAfterEach; ++n, ++k)
            sequence.steps.push_back(
                {loadEdits[k % std::size(loadEdits)].second, loadEdits[k % std::size(loadEdits)].first, Runs,
                 readers[k % std::size(readers)]});
    };
    addLoadEdits();
    for (const LoadOnlyStep& edit : edits) {
        sequence.steps.push_back(edit);
        addLoadEdits();
    }
    sequence.steps.push_back({"both loads, the whole case read", &T::BothLoads, Runs, R::SaveFirst});
    return sequence;
}

// Load-only runs in a row, each after the first taking back the images the
// run before it handed its layers' blocks, read or not: load edits read
// only after the last of each group (a reader's items leave the next run to
// the store path), after the save and read back and the layout change.
LoadOnlySequence InARow(std::vector<double> angles)
{
    static constexpr std::pair<void (T::*)(), const char*> loadEdits[] = {
        {&T::VariableLoad, "variable load"}, {&T::ConstantLoad, "constant load"}, {&T::BothLoads, "both loads"}};
    LoadOnlySequence sequence{"Tsai-Wu, load-only runs in a row", CRIT_TSAI_WU, std::move(angles),
                              {{"the first run", &T::NoEdit, Runs, R::None}}};
    size_t k = 0;
    auto loadEditsReadAfter = [&](int count, R reader) {
        for (int n = 1; n <= count; ++n, ++k)
            sequence.steps.push_back({loadEdits[k % 3].second, loadEdits[k % 3].first, Runs,
                                      n == count ? reader : R::None});
    };
    loadEditsReadAfter(3, R::LayerFirst);
    loadEditsReadAfter(5, R::ResponseFirst);
    loadEditsReadAfter(6, R::SaveFirst);
    sequence.steps.push_back({"a layout change", &T::LayoutChange, Runs, R::None});
    loadEditsReadAfter(5, R::DeleteFirst);
    loadEditsReadAfter(4, R::CopyFirst);
    sequence.steps.push_back({"the case saved and read back", &T::SaveAndReadBack, Runs, R::None});
    loadEditsReadAfter(3, R::CountFirst);
    sequence.steps.push_back({"both loads, the whole case read", &T::BothLoads, Runs, R::SaveFirst});
    return sequence;
}

// Load edits in the pattern given (repeated), read as the readers give
// (None: unread), then a run that takes the store path (a ply constant) and
// the same edits again: the store path meets what the load-only runs left
// of the responses it keeps from run to run, and the load-only runs after
// it what it left.
LoadOnlySequence LoadEdits(const char* what, const std::vector<void (T::*)()>& pattern,
                           const std::vector<R>& readers)
{
    LoadOnlySequence sequence{what, CRIT_TSAI_WU, {0, 45, -45, 90, 90, -45, 45, 0},
                              {{"the first run", &T::NoEdit, Runs, R::None}}};
    auto addEdits = [&] {
        for (size_t k = 0; k < readers.size(); ++k)
            sequence.steps.push_back({"a load edit", pattern[k % pattern.size()], Runs, readers[k]});
    };
    addEdits();
    sequence.steps.push_back({"a ply constant", &T::PlyConstant, Runs, R::None});
    addEdits();
    sequence.steps.push_back({"a load edit, the whole case read", pattern[0], Runs, R::SaveFirst});
    return sequence;
}

TEST_F(LoadOnlyRunTest, LoadEditsOfOneKindLeaveTheStorePathTheSame)
{
    const std::vector<R> eachReader = {R::None,       R::LayerFirst, R::None,     R::ResponseFirst, R::SaveFirst,
                                       R::CountFirst, R::None,       R::CopyFirst, R::DeleteFirst};
    const std::vector<R> unreadInARow = {R::None, R::None, R::None,          R::ResponseFirst, R::None,
                                         R::None, R::None, R::ResponseFirst, R::None,          R::LayerFirst};
    const LoadOnlySequence sequences[] = {
        LoadEdits("variable load only, each reader in turn", {&T::VariableLoad}, eachReader),
        LoadEdits("constant load only, each reader in turn", {&T::ConstantLoad}, eachReader),
        LoadEdits("a variable force alternating, unread in a row", {&T::AlternatingLoad}, unreadInARow),
        LoadEdits("a variable force alternating, each reader in turn", {&T::AlternatingLoad}, eachReader),
        // The constant part's responses defined again by a load-only run
        // after its edit, then taken by the runs after it.
        LoadEdits("a constant load, then variable loads, unread in a row",
                  {&T::ConstantLoad, &T::VariableLoad, &T::VariableLoad, &T::VariableLoad, &T::VariableLoad},
                  unreadInARow),
    };
    loadOnlyRunsTaken = &LoadOnlyRunsTaken;
    for (const LoadOnlySequence& sequence : sequences)
        ExpectSameViews(sequence);
}

TEST_F(LoadOnlyRunTest, ReadersSeeTheSameWithTheLoadOnlyPathOnAndOff)
{
    const std::vector<double> eight = {0, 45, -45, 90, 90, -45, 45, 0};
    const std::vector<double> four = {0, 60, -60, 90};
    const LoadOnlySequence sequences[] = {
        Sequence("Tsai-Wu, 8 layers, edits of the inputs", CRIT_TSAI_WU, eight,
                 {{"a ply constant", &T::PlyConstant, Runs, R::ResponseFirst},
                  {"a strength", &T::StrengthValue, Runs, R::None},
                  {"a safety factor", &T::SafetyFactor, Runs, R::LayerFirst},
                  {"a load temperature", &T::LoadTemperature, Runs, R::CountFirst},
                  {"a transverse shear force", &T::ShearForceOn, Runs, R::None},
                  {"no transverse shear force", &T::ShearForceOff, Runs, R::CopyFirst},
                  {"a load edit, not run", &T::VariableLoad, NoRun, R::SaveFirst},
                  {"a run again", &T::NoEdit, Runs, R::None},
                  {"the case saved and read back", &T::SaveAndReadBack, Runs, R::LayerFirst},
                  {"a layout change", &T::LayoutChange, Runs, R::None}},
                 2),
        Sequence("maximum stress, 4 layers, lay-up, angle and loadings", CRIT_MAX_STRESS, four,
                 {{"a layer angle", &T::LayerAngle, Runs, R::LayerFirst},
                  {"a layer added", &T::AddLayer, Runs, R::None},
                  {"a layer deleted", &T::DeleteLayer, Runs, R::SaveFirst},
                  {"the laminate's reference temperature", &T::ReferenceTemperatureEdit, Runs, R::ResponseFirst},
                  {"the angle", &T::Theta, Runs, R::CountFirst},
                  {"the second loading", &T::OtherLoading, Runs, R::None},
                  {"the first loading again", &T::OtherLoading, Runs, R::LayerFirst},
                  {"the loading committed from its dialog", &T::LoadingCommitted, Runs, R::CountFirst},
                  {"the angle back", &T::Theta, Runs, R::ResponseFirst}},
                 2),
        Sequence("the criterion changed, 8 layers", CRIT_TSAI_WU, eight,
                 {{"the criterion", &T::Criterion, Runs, R::SaveFirst},
                  {"the criterion back", &T::Criterion, NoRun, R::None},
                  {"a run again", &T::NoEdit, Runs, R::ResponseFirst}},
                 2),
        // 64 layers: more layer results than the pending blocks' places, so
        // that some share one. After the two complete runs, three load-only
        // runs in a row, unread until the last; after the readers, two
        // complete runs again and three more load-only runs.
        Sequence("Tsai-Wu, 64 layers, runs unread in a row", CRIT_TSAI_WU, Repeated(eight, 8),
                 {{"variable load", &T::VariableLoad, Runs, R::None},
                  {"constant load", &T::ConstantLoad, Runs, R::None},
                  {"both loads", &T::BothLoads, Runs, R::None},
                  {"variable load, read by layer first", &T::VariableLoad, Runs, R::LayerFirst},
                  {"constant load", &T::ConstantLoad, Runs, R::None},
                  {"both loads", &T::BothLoads, Runs, R::None},
                  {"variable load", &T::VariableLoad, Runs, R::None},
                  {"constant load", &T::ConstantLoad, Runs, R::None},
                  {"both loads, saved first", &T::BothLoads, Runs, R::SaveFirst}},
                 0),
        InARow(eight),
        // Without thermal and moisture responses, variable loads of one
        // kind on layers of every kind of rotation (multiples of 90 degrees,
        // of 45, others), read by layer first.
        Sequence("Tsai-Wu, 10 layers, loads of one kind", CRIT_TSAI_WU, {0, 30, -60, 90, 45, 45, 90, -60, 30, 0},
                 {{"no temperature or moisture", &T::NoTemperatureOrMoisture, Runs, R::None},
                  {"bending alone", &T::BendingLoad, Runs, R::LayerFirst},
                  {"in-plane forces alone", &T::InPlaneLoad, Runs, R::LayerFirst},
                  {"one force alone", &T::OneForceLoad, Runs, R::LayerFirst},
                  {"bending alone again", &T::BendingLoad, Runs, R::None}},
                 1),
        // One layer's items made by a look between load edits, the others
        // left pending for the next edit to drop; edits without a run
        // between runs, read before the next run.
        Sequence("Tsai-Wu, 8 layers, one layer read between load edits", CRIT_TSAI_WU, eight,
                 {{"variable load, one layer read", &T::VariableLoad, Runs, R::OneLayerAlone},
                  {"constant load, not run", &T::ConstantLoad, NoRun, R::OneLayerAlone},
                  {"variable load", &T::VariableLoad, Runs, R::None},
                  {"both loads, one layer read", &T::BothLoads, Runs, R::OneLayerAlone},
                  {"both loads, not run", &T::BothLoads, NoRun, R::None},
                  {"variable load, one layer read", &T::VariableLoad, Runs, R::OneLayerAlone}},
                 1),
    };
    loadOnlyRunsTaken = &LoadOnlyRunsTaken;
    for (const LoadOnlySequence& sequence : sequences)
        ExpectSameViews(sequence);
}

// A study that writes the loading's values and marks the loading changed
// takes the path on arrays as load-part edits do, and readers see the same.
// One that commits the loading from its dialog (a new loading item each
// time) runs the complete path each time: after two such runs in a row the
// runs keep no start for a run on arrays, which the next commit would
// refuse; edits of load parts after them take the path on arrays again from
// their second run on.
TEST_F(LoadOnlyRunTest, LoadingEditsTakeThePathOnArraysAndCommitsKeepNoStart)
{
    const LoadOnlySequence mixed{"loading edits between load-part edits",
                                 CRIT_TSAI_WU,
                                 {0, 45, -45, 90, 90, -45, 45, 0},
                                 {{"the first run", &T::NoEdit, Runs, R::None},
                                  {"the loading's values", &T::LoadingValues, Runs, R::None},
                                  {"the loading's values", &T::LoadingValues, Runs, R::ResponseFirst},
                                  {"the loading's values", &T::LoadingValues, Runs, R::None},
                                  {"variable load", &T::VariableLoad, Runs, R::None},
                                  {"the loading committed", &T::LoadingCommitted, Runs, R::None},
                                  {"the loading committed", &T::LoadingCommitted, Runs, R::LayerFirst},
                                  {"the loading committed", &T::LoadingCommitted, Runs, R::None},
                                  {"variable load", &T::VariableLoad, Runs, R::None},
                                  {"the loading's values", &T::LoadingValues, Runs, R::None},
                                  {"variable load, the whole case read", &T::VariableLoad, Runs, R::SaveFirst}}};
    loadOnlyRunsTaken = &LoadOnlyRunsTaken;
    ExpectSameViews(mixed);
    const struct {
        LoadOnlySequence sequence;
        uint64_t taken;
    } counted[] = {
        {{"loading values unread", CRIT_TSAI_WU, {0, 45, -45, 90, 90, -45, 45, 0},
          {{"the first run", &T::NoEdit, Runs, R::None},
           {"the loading's values", &T::LoadingValues, Runs, R::None},
           {"the loading's values", &T::LoadingValues, Runs, R::None},
           {"variable load", &T::VariableLoad, Runs, R::None},
           {"the loading's values", &T::LoadingValues, Runs, R::None}}},
         3}, // every edit but the first, whose run is the laminate's second
        // Only the second variable load: the first one after the commits
        // finds no start kept.
        {{"loading commits unread", CRIT_TSAI_WU, {0, 45, -45, 90, 90, -45, 45, 0},
          {{"the first run", &T::NoEdit, Runs, R::None},
           {"the loading committed", &T::LoadingCommitted, Runs, R::None},
           {"the loading committed", &T::LoadingCommitted, Runs, R::None},
           {"the loading committed", &T::LoadingCommitted, Runs, R::None},
           {"variable load", &T::VariableLoad, Runs, R::None},
           {"variable load", &T::VariableLoad, Runs, R::None}}},
         1},
    };
    for (const auto& c : counted) {
        uint64_t serial = 0;
        const uint64_t before = LoadOnlyRunsTaken();
        Play(c.sequence, true, serial);
        EXPECT_EQ(LoadOnlyRunsTaken() - before, c.taken) << c.sequence.what;
    }
}

// Where the store path leaves the response's sums pending, a load-only run
// leaves all fifteen items pending, none made; the first look makes them in
// the store path's order under the response, ahead of its failure result.
TEST_F(LoadOnlyRunTest, ALoadOnlyRunLeavesEveryResponseItemForTheFirstLook)
{
    const LoadOnlySequence sequence{"Tsai-Wu, variable loads unread",
                                    CRIT_TSAI_WU,
                                    {0, 45, -45, 90, 90, -45, 45, 0},
                                    {{"the first run", &T::NoEdit, Runs, R::None},
                                     {"variable load", &T::VariableLoad, Runs, R::None},
                                     {"variable load", &T::VariableLoad, Runs, R::None},
                                     {"variable load", &T::VariableLoad, Runs, R::None}}};
    uint64_t serial = 0;
    const uint64_t before = LoadOnlyRunsTaken();
    Play(sequence, true, serial);
    ASSERT_EQ(LoadOnlyRunsTaken() - before, 2u);
    Handle response = LamFindLoadResponse(loading, theta);
    ASSERT_NE(response, nullptr);
    EXPECT_NE(response->flags & ITEM_CHILDREN_PENDING, 0u);
    EXPECT_EQ(FirstCreatedChild(response), nullptr);
    std::vector<int> made;
    Handle last = nullptr;
    for (Handle child = FirstChild(response); child != nullptr; child = child->next) {
        if (child->type == IT_LAMLRSXX)
            made.push_back(GetItemIntVar(child, VRL_loadtype));
        last = child;
    }
    EXPECT_EQ(made, std::vector<int>(std::begin(LamResponseItemTypes), std::end(LamResponseItemTypes)));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->type, IT_LAMRESRF);
}

} // namespace
