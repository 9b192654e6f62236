// Layer results left pending by a load-only pend (PendLoadOnlyLayerResponses)
// from what a complete run at the same load left: every reader, in whatever
// order it meets them, sees what the complete run's own pending blocks give,
// and the images the pends were made from stay as they were.
#include "laminate/response_fixture.h"
#include "laminate/snapshot_fixture.h"

#include "casefile/casefile.h"
#include "failure/failure.h"
#include "laminate/laminate_internal.h"
#include "support/failuresetup.h"
#include "support/scratch.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using Sources = std::vector<std::shared_ptr<LoadOnlyLayerSource>>;

// What a reader sees of the current case.
struct CaseView {
    std::vector<std::string> current;  // current item of each type, by place in the tree
    std::vector<std::string> children; // each layer result's children: type and load type
    std::vector<std::string> tree;     // every item with every variable (Snapshot)
    std::string file;                  // saved case file, run lines left out
};

constexpr double FirstForce = 1.5e5, SecondForce = 1.2e5, ThirdForce = 0.9e5;

class LoadOnlyBlocksTest : public ResponseTest {
protected:
    // A case whose complete runs leave a block a layer result: the first at
    // the first force, the second after an edit to the second force.
    void BuildAndRun()
    {
        NewFailureCase({{VRP_G_31, 7.17e9}, {VRP_G_23, 3.5e9}});
        SetItemDoubleVar(FirstForce, VRD_f1, variablePart);
        SetItemDoubleVar(-0.3e5, VRD_f2, variablePart);
        SetItemDoubleVar(0.4e5, VRD_f1, constantPart);
        SetSurfaceValues(constantPart, -60.0, -40.0, 0.4, 0.2);
        Build(HandLaminate{{0, 45, -45, 90, 90, -45, 45, 0}});
        FailureRun();
        Edit(variablePart, VRD_f1, SecondForce);
        FailureRun();
    }

    // Writes the value into the item and marks its type changed, as an
    // editor does.
    static void Edit(Handle item, int var, double value)
    {
        SetItemDoubleVar(value, var, item);
        SetCurrentItem(item);
        MarkItemChanged(item->type);
    }

    void FailureRun()
    {
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
        ASSERT_EQ(LamCalcFPF(0.0), 1);
    }

    // The layer results at 0 degrees, top layer first (their pending
    // children left as they are).
    std::vector<Handle> LayerResults() const
    {
        std::vector<Handle> results;
        for (Handle layer : Stack(laminate))
            for (Handle child = FirstChild(layer); child != nullptr; child = child->next)
                if (child->type == IT_LAYRES && GetItemDoubleVar(VRY_theta, child) == 0.0)
                    results.push_back(child);
        return results;
    }

    // The sources of a case run as BuildAndRun runs it, one a layer result:
    // its blocks' patterns and images, and the failure results of all but
    // the last layer as images (the last one's the run creates).
    Sources SourcesOfACompleteRun()
    {
        BuildAndRun();
        Sources sources;
        for (Handle result : LayerResults()) {
            sources.push_back(LoadOnlyLayerSourceOf(result, loading));
            EXPECT_NE(sources.back(), nullptr);
        }
        const std::vector<Handle> results = LayerResults();
        for (size_t k = 0; k + 1 < results.size() && sources[k] != nullptr; ++k) {
            for (Handle child = FirstChild(results[k]); child != nullptr; child = child->next)
                if (child->type == IT_LAYRESRF)
                    sources[k]->failure = NewLoadOnlyFailureImage(child);
            EXPECT_NE(sources[k]->failure, nullptr);
        }
        return sources;
    }

    // Gives up each layer result's block as a load edit does and pends the
    // source in its place; the last layer's failure result, which the run
    // created, stays after the block.
    void PendFromSources(const Sources& sources)
    {
        const std::vector<Handle> results = LayerResults();
        ASSERT_EQ(results.size(), sources.size());
        for (size_t k = 0; k < results.size(); ++k) {
            Handle created = FirstCreatedChild(results[k]);
            DropPendingLayerResponses(results[k], loading);
            if (created != nullptr)
                UnlinkChildItem(created);
            EXPECT_TRUE(PendLoadOnlyLayerResponses(results[k], loading, sources[k])) << "layer " << k;
            if (created != nullptr) {
                ASSERT_EQ(AppendChildItem(results[k], created), 0);
            }
            EXPECT_NE(results[k]->flags & ITEM_CHILDREN_PENDING, 0u) << "layer " << k;
        }
    }

    // The layer results' pends of the sources they hold dropped, all pended
    // again at once (PendLoadOnlyLayerResponsesOfLayers), then met by the
    // reader (layer by layer, may be null) and dropped as a loading edit
    // drops them (DropLoadOnlyLayerPends).
    // The items the reader made are deleted after the drop, as the edit's
    // walk deletes them.
    void PendAllThenDropAsTheEdit(const std::function<void(size_t, Handle)>& reader)
    {
        ASSERT_NE(pendedSources, nullptr);
        const Sources& sources = *pendedSources;
        const std::vector<Handle> results = LayerResults();
        ASSERT_EQ(results.size(), sources.size());
        std::vector<std::vector<Handle>> created(results.size());
        for (size_t k = 0; k < results.size(); ++k) {
            DropPendingLayerResponses(results[k], loading);
            for (Handle child = FirstChild(results[k]); child != nullptr; child = child->next)
                created[k].push_back(child);
        }
        ASSERT_EQ(PendLoadOnlyLayerResponsesOfLayers(results.data(), sources.data(), results.size(), loading,
                                                     sources[0]->midPlanes),
                  static_cast<int>(results.size()));
        if (reader)
            for (size_t k = 0; k < results.size(); ++k)
                reader(k, results[k]);
        DropLoadOnlyLayerPends(laminate, loading);
        for (size_t k = 0; k < results.size(); ++k)
            for (Handle child = FirstChild(results[k]); child != nullptr;) {
                Handle next = child->next;
                if (std::find(created[k].begin(), created[k].end(), child) == created[k].end())
                    DeleteStoreItem(child);
                child = next;
            }
    }

    // The sources of the reader's case under way.
    const Sources* pendedSources = nullptr;

    // The case as a reader sees it, read in this order: the current items,
    // the saved file, then the tree.
    CaseView Read(const ScratchFolder& folder)
    {
        Handle caseItem = GetCurrentItem(IT_CASE);
        const std::vector<Handle> current = CurrentItemsOfCase();
        CaseView view;
        const std::string path = folder / "case.kdf";
        EXPECT_EQ(WriteCaseFile(path.c_str()), 1);
        static const std::regex runLine(R"(((?:^|\n)[ \t]*(?:time|author|version)=)[^\r\n]*)");
        view.file = std::regex_replace(ReadWholeFile(path), runLine, "$1*");
        const TreePlaces tree(caseItem);
        for (Handle item : current)
            view.current.push_back(tree.Name(item));
        for (Handle result : LayerResults())
            for (Handle child = FirstChild(result); child != nullptr; child = child->next)
                view.children.push_back(std::string(ItemTypes[child->type].name) +
                                        (child->type == IT_LAYRESXX
                                             ? " " + std::to_string(GetItemIntVar(child, VRY_loadtype))
                                             : std::string()));
        Snapshot(caseItem, "IT_CASE", view.tree);
        return view;
    }

    // What a reader sees of the failure images: their texts and minima.
    static std::vector<std::string> ImagesSeen(const Sources& sources)
    {
        std::vector<std::string> seen;
        for (const auto& source : sources)
            if (source != nullptr && source->failure != nullptr) {
                const char* mode = Text(source->failure, VRY_FailureMode);
                seen.push_back(std::string(mode != nullptr ? mode : "(null)") + " " +
                               Hex(At<double>(source->failure, VRY_RFb)));
            }
        return seen;
    }
};

// A reader that meets the results first, done in both cases, and what it
// sees: pended (the number of load-only pends of the sources, each after
// the drop of the last, with between done between them).
struct Reader {
    const char* what;
    int pends;
    std::function<void()> between;
    std::function<void()> read;
};

// Every reader sees the items of the complete run at the same load, made
// from the load-only pends as the complete run's blocks make them: the same
// items in the same order, values, texts and current items, in the tree
// and in the saved file; a reader's write into them leaves the images.
TEST_F(LoadOnlyBlocksTest, ReadersSeeWhatTheCompleteRunsBlocksGive)
{
    const Reader readers[] = {
        {"nothing first", 1, nullptr, nullptr},
        {"a layer result's children first", 1, nullptr,
         [this] {
             Handle result = LayerResults()[2];
             for (Handle child = FirstChild(result); child != nullptr; child = child->next)
                 (void)GetItemDoubleVar(child->type == IT_LAYRESXX ? VRY_sig_1t : VRY_RFb, child);
         }},
        {"a failure result found first and written", 1, nullptr,
         [this] {
             Handle failure = LayerFailureResultAt(Stack(laminate)[3], loading, 0.0);
             ASSERT_NE(failure, nullptr);
             SetItemStringVar(VRY_FailureMode, failure, "written by a reader");
             SetItemDoubleVar(0.25, VRY_RFb, failure);
         }},
        {"a save first", 1, nullptr,
         [] {
             ScratchFolder folder;
             EXPECT_EQ(WriteCaseFile((folder / "first.kdf").c_str()), 1);
         }},
        {"the items counted", 1, nullptr,
         [this] {
             for (Handle result : LayerResults()) {
                 EXPECT_EQ(CountChildItemsOfType(result, IT_LAYRESRF), 1);
                 (void)CountChildItemsOfType(result, IT_LAYRESXX);
             }
         }},
        {"a layer result deleted unread", 1, nullptr,
         [this] { DeleteStoreItem(LayerResults()[4]); }},
        {"a load edit and a run before any read", 1, nullptr,
         [this] {
             Edit(variablePart, VRD_f1, ThirdForce);
             FailureRun();
         }},
        {"a run again before any read", 1, nullptr, [this] { FailureRun(); }},
        {"a run of a second loading before any read", 1, nullptr,
         [this] {
             Handle first = loading;
             loading = CreateStoreItem(IT_LOADING);
             SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
             SetItemDoubleVar(0.7e5, VRD_f2, MakeLoadPart(LOAD_PART_VARIABLE));
             MakeLoadPart(LOAD_PART_CONSTANT);
             FailureRun();
             loading = first;
         }},
        {"pended again after a drop", 2, nullptr, nullptr},
        {"pended again after their records were asked for", 2,
         [this] {
             for (Handle result : LayerResults())
                 for (const PendingLayerEntry& entry : PendingLayerRecords(result))
                     EXPECT_NE(entry.record, nullptr);
         },
         nullptr},
        // The edit's drop keeps the blocks that hold what their pend gave
        // them for the next pend of their sources; one whose records a
        // reader had made, or whose items a reader had made, is given up.
        {"pended again after the edit's drop", 2, [this] { PendAllThenDropAsTheEdit({}); }, nullptr},
        {"pended again after the edit's drop, some records asked for first", 2,
         [this] {
             PendAllThenDropAsTheEdit([](size_t k, Handle result) {
                 if (k % 2 == 1)
                     (void)PendingLayerRecords(result);
                 else if (k == 2)
                     (void)CountChildItemsOfType(result, IT_LAYRESXX);
             });
         },
         nullptr},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.what);
        ScratchFolder folder;
        const Sources sources = SourcesOfACompleteRun();
        ASSERT_FALSE(HasFailure());
        pendedSources = &sources;

        BuildAndRun();
        if (reader.read)
            reader.read();
        const CaseView complete = Read(folder);

        BuildAndRun();
        for (int pend = 0; pend < reader.pends; ++pend) {
            if (pend > 0 && reader.between)
                reader.between();
            PendFromSources(sources);
        }
        const std::vector<std::string> imagesBefore = ImagesSeen(sources);
        if (reader.read)
            reader.read();
        const CaseView loadOnly = Read(folder);

        EXPECT_EQ(loadOnly.current, complete.current);
        EXPECT_EQ(loadOnly.children, complete.children);
        EXPECT_TRUE(loadOnly.tree == complete.tree) << FirstDifferences(loadOnly.tree, complete.tree);
        EXPECT_TRUE(loadOnly.file == complete.file);
        EXPECT_EQ(ImagesSeen(sources), imagesBefore);
    }
}

// A block whose records a reader has had made gives no source, and a pend
// onto a layer result with pending children is refused and leaves its
// block as it was.
TEST_F(LoadOnlyBlocksTest, BlocksALoadOnlyPendCannotStandForAreLeftAlone)
{
    const Sources sources = SourcesOfACompleteRun();
    ASSERT_FALSE(HasFailure());
    BuildAndRun();
    const std::vector<Handle> results = LayerResults();
    (void)PendingLayerRecords(results[1]);
    EXPECT_EQ(LoadOnlyLayerSourceOf(results[1], loading), nullptr);

    const int items = CountChildItemsOfType(results[0], IT_LAYRESXX);
    EXPECT_FALSE(PendLoadOnlyLayerResponses(results[2], loading, sources[2]));
    EXPECT_EQ(CountChildItemsOfType(results[2], IT_LAYRESXX), items);
    EXPECT_EQ(CountChildItemsOfType(results[2], IT_LAYRESRF), 1);
}

// A source keeps the block of its last pend to take up again. Pended again
// after that block went to another layer result (given back when the items
// were made, then taken by the other's next block), it leaves the other's
// block alone: each layer result gets the items its source gave the first
// time, after those.
TEST_F(LoadOnlyBlocksTest, ASourceWhoseBlockWentToAnotherLayerResultPendsIntoItsOwn)
{
    const Sources sources = SourcesOfACompleteRun();
    ASSERT_FALSE(HasFailure());
    BuildAndRun();
    PendFromSources(sources);
    const std::vector<Handle> results = LayerResults();
    // Made in this order, the first's block is the last given back: the
    // second's next pend takes it.
    const int items = CountChildItemsOfType(results[1], IT_LAYRESXX);
    ASSERT_GT(items, 0);
    ASSERT_EQ(CountChildItemsOfType(results[0], IT_LAYRESXX), items);
    ASSERT_TRUE(PendLoadOnlyLayerResponses(results[1], loading, sources[1]));
    DropPendingLayerResponses(results[1], loading);

    const size_t body = static_cast<size_t>(ItemTypes[IT_LAYRESXX].itemSize) - sizeof(Item);
    for (int k : {0, 1}) {
        SCOPED_TRACE("layer " + std::to_string(k));
        ASSERT_TRUE(PendLoadOnlyLayerResponses(results[k], loading, sources[k]));
        std::vector<const char*> made;
        for (Handle child = FirstChild(results[k]); child != nullptr; child = child->next)
            if (child->type == IT_LAYRESXX)
                made.push_back(reinterpret_cast<const char*>(child) + sizeof(Item));
        ASSERT_EQ(made.size(), 2 * static_cast<size_t>(items));
        for (int i = 0; i < items; ++i)
            EXPECT_EQ(std::memcmp(made[i], made[items + i], body), 0) << "item " << i;
    }
}

// A failure result made from an image holds the image's texts and tables as
// copies of its own: a reader's writes into it, and the image freed, leave
// each the other's as they were.
TEST_F(LoadOnlyBlocksTest, AFailureResultMadeFromAnImageOwnsItsTextsAndTables)
{
    Sources sources = SourcesOfACompleteRun();
    ASSERT_FALSE(HasFailure());
    BuildAndRun();
    Handle written = AllocItem(IT_LAYRESRF);
    SetItemStringVar(VRY_FailureMode, written, "matrix cracking");
    for (int k = 0; k < 3; ++k)
        SetItemDoubleTblVar(k, 1.5 + k, VRY_RF_oops, written);
    const std::shared_ptr<LoadOnlyLayerSource>& source = sources[0];
    FreeLoadOnlyImage(source->failure, source->layout);
    source->failure = NewLoadOnlyFailureImage(written);
    FreeItem(written);
    ASSERT_NE(source->failure, nullptr);

    Handle result = LayerResults()[0];
    DropPendingLayerResponses(result, loading);
    ASSERT_TRUE(PendLoadOnlyLayerResponses(result, loading, source));
    Handle made = LayerFailureResultAt(Stack(laminate)[0], loading, 0.0);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, source->failure);
    EXPECT_STREQ(Text(made, VRY_FailureMode), "matrix cracking");
    ASSERT_EQ(Table(made, VRY_RF_oops)->count, 3);
    EXPECT_EQ(GetDoubleArrayElem(Table(made, VRY_RF_oops), 2), 3.5);

    SetItemStringVar(VRY_FailureMode, made, "written by a reader");
    SetItemDoubleTblVar(2, -1.0, VRY_RF_oops, made);
    EXPECT_STREQ(Text(source->failure, VRY_FailureMode), "matrix cracking");
    EXPECT_EQ(GetDoubleArrayElem(Table(source->failure, VRY_RF_oops), 2), 3.5);

    sources.clear();
    EXPECT_STREQ(Text(made, VRY_FailureMode), "written by a reader");
    EXPECT_EQ(GetDoubleArrayElem(Table(made, VRY_RF_oops), 2), -1.0);
}

// A load-only block that no longer holds its pattern's entries as the pend
// gave them (a reader completed a record) is dropped empty: a complete run
// that takes it up again leaves what it leaves after the drop of a complete
// run's own blocks.
TEST_F(LoadOnlyBlocksTest, ABlockWhoseRecordAReaderCompletedIsDroppedEmpty)
{
    ScratchFolder folder;
    BuildAndRun();
    for (Handle result : LayerResults())
        DropPendingLayerResponses(result, loading);
    FailureRun();
    const CaseView complete = Read(folder);

    const Sources sources = SourcesOfACompleteRun();
    ASSERT_FALSE(HasFailure());
    BuildAndRun();
    PendFromSources(sources);
    for (Handle result : LayerResults()) {
        const LayerRecordList records = PendingLayerRecords(result);
        ASSERT_NE(records.begin(), records.end());
        CompleteLayerRecord(result, records.begin()->record);
        DropPendingLayerResponses(result, loading);
        EXPECT_EQ(result->flags & ITEM_CHILDREN_PENDING, 0u);
    }
    FailureRun();
    const CaseView loadOnly = Read(folder);

    EXPECT_EQ(loadOnly.children, complete.children);
    EXPECT_TRUE(loadOnly.tree == complete.tree) << FirstDifferences(loadOnly.tree, complete.tree);
}

// The edit's drop of the last load-only pends of the layers
// (DropLoadOnlyLayerPends) takes those of its loading under its laminate's
// layers only, and leaves a layer result whose items a reader had made with
// them: the others are no longer pending, and the next pends take their
// blocks up again.
TEST_F(LoadOnlyBlocksTest, TheEditsDropTakesThePendsOfItsLoadingAndLaminateOnly)
{
    const Sources sources = SourcesOfACompleteRun();
    ASSERT_FALSE(HasFailure());
    BuildAndRun();
    const std::vector<Handle> results = LayerResults();
    ASSERT_EQ(results.size(), sources.size());
    auto pendAll = [&] {
        for (Handle result : results)
            DropPendingLayerResponses(result, loading);
        return PendLoadOnlyLayerResponsesOfLayers(results.data(), sources.data(), results.size(), loading,
                                                  sources[0]->midPlanes);
    };
    auto pending = [&] {
        std::vector<bool> flags;
        for (Handle result : results)
            flags.push_back((result->flags & ITEM_CHILDREN_PENDING) != 0);
        return flags;
    };
    ASSERT_EQ(pendAll(), static_cast<int>(results.size()));
    const std::vector<bool> all(results.size(), true);
    Handle other = CopyItem(loading);
    DropLoadOnlyLayerPends(laminate, other);
    EXPECT_EQ(pending(), all) << "another loading";
    DropLoadOnlyLayerPends(GetCurrentItem(IT_CASE), loading);
    EXPECT_EQ(pending(), all) << "another parent";
    FreeItem(other);

    // A reader makes the first layer result's items.
    const int made = CountChildItemsOfType(results[0], IT_LAYRESXX);
    ASSERT_GT(made, 0);
    DropLoadOnlyLayerPends(laminate, loading);
    EXPECT_EQ(pending(), std::vector<bool>(results.size(), false));
    EXPECT_EQ(CountChildItemsOfType(results[0], IT_LAYRESXX), made);
    // The made items deleted, as the edit's walk deletes them.
    DeleteChildItems(results[0], IT_LAYRESXX);
    DeleteChildItems(results[0], IT_LAYRESRF);
    EXPECT_EQ(pendAll(), static_cast<int>(results.size()));
    EXPECT_EQ(pending(), all);
}

} // namespace
