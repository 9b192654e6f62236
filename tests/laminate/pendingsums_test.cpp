// The sums of the internal, moisture and thermal responses that a first-ply
// failure run leaves pending at the end of its load response: after every
// edit of a sequence (both load parts' forces, temperatures and moistures,
// transverse shear forces on and off, a ply constant, the lay-up) and every
// kind of reader (a walk of the case, the current items, a saved case file,
// a count or a deletion of the response's items, a run again), readers see
// what a run that makes every load-response item at once gives.
#include "laminate/response_fixture.h"
#include "laminate/snapshot_fixture.h"

#include "casefile/casefile.h"
#include "failure/failure.h"
#include "laminate/laminate_internal.h"
#include "support/failuresetup.h"
#include "support/scratch.h"

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

// What a reader sees of the current case.
struct CaseView {
    std::vector<std::string> current;  // current item of each type, by place in the tree
    std::vector<std::string> children; // each load response's children: type and load type
    std::vector<std::string> counts;   // each load response's load-response items counted
    std::vector<std::string> tree;     // every item with every variable (Snapshot)
    std::string file;                  // saved case file, run lines left out
};

// Readers see the same in both views.
void ExpectSameView(const CaseView& lazy, const CaseView& eager, const std::string& what)
{
    EXPECT_EQ(lazy.current, eager.current) << what;
    EXPECT_EQ(lazy.children, eager.children) << what;
    EXPECT_EQ(lazy.counts, eager.counts) << what;
    EXPECT_TRUE(lazy.tree == eager.tree) << what << FirstDifferences(lazy.tree, eager.tree);
    EXPECT_TRUE(lazy.file == eager.file) << what;
}

class PendingSumsTest : public ResponseTest {
protected:
    void TearDown() override
    {
        SetLoadResponseItemsPendingOn(true);
        ResponseTest::TearDown();
    }

    void BuildCase()
    {
        NewFailureCase({{VRP_G_31, 7.17e9}, {VRP_G_23, 3.5e9}});
        SetItemDoubleVar(1.5e5, VRD_f1, variablePart);
        SetItemDoubleVar(-0.3e5, VRD_f2, variablePart);
        SetItemDoubleVar(0.4e5, VRD_f1, constantPart);
        SetSurfaceValues(constantPart, -60.0, -40.0, 0.4, 0.2);
        Build(HandLaminate{{0, 45, -45, 90, 90, -45, 45, 0}});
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
        EXPECT_EQ(LamCalcFPF(0.0), 1);
    }

    // Whether the run left sums pending: a response with pending children
    // and fewer created load-response items than a run makes.
    bool SumsLeftPending() const
    {
        for (Handle response = FirstCreatedChild(laminate); response != nullptr; response = response->next) {
            if (response->type != IT_LAMLRSP || (response->flags & ITEM_CHILDREN_PENDING) == 0)
                continue;
            int created = 0;
            for (Handle child = FirstCreatedChild(response); child != nullptr; child = child->next)
                created += child->type == IT_LAMLRSXX ? 1 : 0;
            if (created < 15)
                return true;
        }
        return false;
    }

    // The case as a reader sees it, read in this order: the current items,
    // the counts, the saved file, then the tree.
    CaseView Read(const ScratchFolder& folder)
    {
        Handle caseItem = GetCurrentItem(IT_CASE);
        const std::vector<Handle> current = CurrentItemsOfCase();
        CaseView view;
        std::vector<Handle> responses;
        for (Handle child = FirstCreatedChild(laminate); child != nullptr; child = child->next)
            if (child->type == IT_LAMLRSP)
                responses.push_back(child);
        for (Handle response : responses)
            view.counts.push_back(std::to_string(CountChildItemsOfType(response, IT_LAMLRSXX)));
        const std::string path = folder / "case.kdf";
        EXPECT_EQ(WriteCaseFile(path.c_str()), 1);
        static const std::regex runLine(R"(((?:^|\n)[ \t]*(?:time|author|version)=)[^\r\n]*)");
        view.file = std::regex_replace(ReadWholeFile(path), runLine, "$1*");
        const TreePlaces tree(caseItem);
        for (Handle item : current)
            view.current.push_back(tree.Name(item));
        for (Handle response : responses)
            for (Handle child = FirstChild(response); child != nullptr; child = child->next)
                view.children.push_back(std::string(ItemTypes[child->type].name) +
                                        (child->type == IT_LAMLRSXX
                                             ? " " + std::to_string(GetItemIntVar(child, VRL_loadtype))
                                             : std::string()));
        Snapshot(caseItem, "IT_CASE", view.tree);
        return view;
    }

    Handle Layer(int k) const { return Stack(laminate)[k]; }

    // A step of a sequence: an edit (or none) and a run, then a read or
    // none (the next step then meets what the run left).
    struct Step {
        const char* what;
        std::function<void()> edit;
        bool read;
    };

    // The views read after the read steps of the sequence, with the sums left
    // pending or made at once, the reader done before each read; whether the
    // reader met sums left pending after any of them into pendingSeen.
    std::vector<CaseView> RunSteps(const std::vector<Step>& steps, bool pendingOn, const ScratchFolder& folder,
                                   const std::function<void()>& reader, bool& pendingSeen)
    {
        SetLoadResponseItemsPendingOn(pendingOn);
        BuildCase();
        std::vector<CaseView> views;
        for (const Step& step : steps) {
            step.edit();
            FailureRun();
            if (!step.read)
                continue;
            pendingSeen = pendingSeen || SumsLeftPending();
            reader();
            views.push_back(Read(folder));
        }
        return views;
    }

    // The same steps with the sums made at once and left pending, compared
    // after each read step; the reader must meet them pending after some.
    void ExpectStepsAsEager(const std::vector<Step>& steps, const std::function<void()>& reader,
                            const std::string& what)
    {
        ScratchFolder folder;
        bool eagerPending = false;
        bool lazyPending = false;
        const std::vector<CaseView> eager = RunSteps(steps, false, folder, reader, eagerPending);
        const std::vector<CaseView> lazy = RunSteps(steps, true, folder, reader, lazyPending);
        EXPECT_FALSE(eagerPending) << what;
        EXPECT_TRUE(lazyPending) << what;
        ASSERT_EQ(lazy.size(), eager.size()) << what;
        size_t v = 0;
        for (const Step& step : steps)
            if (step.read) {
                ExpectSameView(lazy[v], eager[v], what + ", after " + step.what);
                ++v;
            }
    }

    // Each edit is followed by variable force edits, whose runs write the
    // sums from the kept ones again.
    std::vector<Step> EditSteps()
    {
        const std::pair<const char*, std::function<void()>> edits[] = {
            {"a run again", [] {}},
            {"a constant force edit", [this] { Edit(constantPart, VRD_f1, 0.6e5); }},
            {"a variable top temperature edit", [this] { Edit(variablePart, VRD_tt, 60.0); }},
            {"a constant bottom moisture edit", [this] { Edit(constantPart, VRD_mb, 0.5); }},
            {"transverse shear forces on", [this] { Edit(variablePart, VRD_q1, 3.0e4); }},
            {"transverse shear forces off", [this] { Edit(variablePart, VRD_q1, 0.0); }},
            {"a ply constant edit", [this] { Edit(ply, VRP_alpha_1, 2.0 * Alpha1); }},
            {"a layer deleted",
             [this] {
                 SetCurrentItem(laminate);
                 DeleteStoreItem(ChildrenOf(laminate, IT_FLAYER)[1]);
                 SetCurrentItem(laminate);
                 RebuildLaminateLayers(1, 0);
             }},
            {"a constant temperature edit", [this] { Edit(constantPart, VRD_tt, -20.0); }},
        };
        std::vector<Step> steps = {{"the first run", [] {}, true}, {"a run again, unread", [] {}, false}};
        double f1 = 1.7e5;
        for (const auto& [what, edit] : edits) {
            steps.push_back({what, edit, true});
            for (int k = 0; k < 3; ++k) {
                f1 -= 0.05e5;
                // One of them unread: the next run meets what it left.
                steps.push_back({k == 0 ? "a variable force edit after it, unread" : "a variable force edit after it",
                                 [this, f1] { Edit(variablePart, VRD_f1, f1); }, k != 0});
            }
        }
        return steps;
    }
};

// Every reader after every step sees what the runs that make every item at
// once leave.
TEST_F(PendingSumsTest, ReadersAfterEachEditSeeTheItemsOfRunsThatMakeThemAtOnce)
{
    ExpectStepsAsEager(EditSteps(), [] {}, "read");
}

// Readers that meet the pending sums first: a deletion of the load-response
// items (of every load response of the laminate, or of one), a count, a
// walk of the response's children, a copy of the laminate.
TEST_F(PendingSumsTest, ReadersMeetingThePendingSumsFirstSeeWhatTheItemsMadeAtOnceGive)
{
    const std::vector<Step> steps = {
        {"the first run", [] {}, false},
        {"a force edit", [this] { Edit(variablePart, VRD_f1, 1.7e5); }, false},
        {"a second force edit", [this] { Edit(variablePart, VRD_f1, 1.6e5); }, false},
        {"a third force edit", [this] { Edit(variablePart, VRD_f1, 1.5e5); }, true},
    };
    auto responses = [this] { return ChildrenOf(laminate, IT_LAMLRSP); };
    const std::pair<const char*, std::function<void()>> readers[] = {
        {"the items deleted below the laminate", [this] { DeleteChildItems(laminate, IT_LAMLRSXX); }},
        {"the items deleted below the response",
         [&] {
             for (Handle response : responses())
                 DeleteChildItems(response, IT_LAMLRSXX);
         }},
        {"the failure results deleted below the response",
         [&] {
             for (Handle response : responses())
                 DeleteChildItems(response, IT_LAMRESRF);
         }},
        {"the items counted",
         [&] {
             for (Handle response : responses())
                 EXPECT_EQ(CountChildItemsOfType(response, IT_LAMLRSXX), 15);
         }},
        {"the last child of the response",
         [&] {
             for (Handle response : responses())
                 EXPECT_EQ(LastChild(response)->type, IT_LAMRESRF);
         }},
        {"a copy of the laminate",
         [this] {
             Handle copy = CopyItem(laminate);
             ASSERT_NE(copy, nullptr);
             ASSERT_EQ(AppendChildItem(GetCurrentItem(IT_CASE), copy), 0);
         }},
    };
    for (const auto& [what, reader] : readers)
        ExpectStepsAsEager(steps, reader, what);
}

} // namespace
