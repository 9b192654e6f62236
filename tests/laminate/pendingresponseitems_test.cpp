// A load response made without created children, all fifteen of its
// load-response items left pending from shared images of the items a
// first-ply failure run made at once (PendLoadResponse), their shear maxima
// +0 as the run's shear pass leaves them: whatever a reader does first (a
// walk, a count, the last child, a finder, a deletion, a save, a copy, the
// shear pass, a run again, a probabilistic sample's look-up), it sees what
// the items made by the run give, and the images are free once it has.
#include "laminate/response_fixture.h"
#include "laminate/snapshot_fixture.h"

#include "casefile/casefile.h"
#include "failure/failure.h"
#include "failure/fpf_internal.h"
#include "failure/prob_internal.h"
#include "laminate/laminate_internal.h"
#include "support/failuresetup.h"
#include "support/scratch.h"

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

// What a reader sees of the current case, and what the reader itself saw.
struct CaseView {
    std::string seen;
    std::vector<std::string> current;  // current item of each type, by place in the tree
    std::vector<std::string> children; // each load response's children: type and load type
    std::vector<std::string> tree;     // every item with every variable (Snapshot)
    std::string file;                  // saved case file, run lines left out
};

// The variables of LamResponseVarList in ascending order: the order in which
// an image holds the values of an item.
std::vector<int> ImageOrder()
{
    std::vector<int> vars;
    for (int i = 0; LamResponseVarList[i] != -1; ++i)
        vars.push_back(LamResponseVarList[i]);
    std::sort(vars.begin(), vars.end());
    return vars;
}

// The load type and one value of the item, as a reader notes them.
std::string Noted(Handle item)
{
    if (item == nullptr)
        return "none";
    return std::to_string(GetItemIntVar(item, VRL_loadtype)) + " " + Hex(GetItemDoubleVar(VRL_N_x, item)) + " " +
           Hex(GetItemDoubleVar(VRL_kappa_s, item));
}

class PendingResponseItemsTest : public ResponseTest {
protected:
    void TearDown() override
    {
        SetLoadResponseItemsPendingOn(true);
        SetFirstPlyResultPendingOn(true);
        ResponseTest::TearDown();
    }

    // A laminate with thermal, moisture and mechanical loads in both parts,
    // so that every item of the response holds values of its own, run with
    // every item of the response made at once; then a force edited and run
    // again, which leaves the response the laminate's last child.
    void BuildAndRun()
    {
        NewFailureCase({{VRP_G_31, 7.17e9}, {VRP_G_23, 3.5e9}});
        SetItemDoubleVar(-0.3e5, VRD_f2, variablePart);
        SetItemDoubleVar(12.0, VRD_m3, variablePart);
        SetSurfaceValues(variablePart, 80.0, 50.0, 0.1, 0.3);
        SetItemDoubleVar(0.4e5, VRD_f1, constantPart);
        SetSurfaceValues(constantPart, -60.0, -40.0, 0.4, 0.2);
        Build(HandLaminate{{0, 45, -45, 90, 90, -45, 45, 0}});
        SetLoadResponseItemsPendingOn(false);
        SetFirstPlyResultPendingOn(false);
        for (double f1 : {1.5e5, 1.4e5}) {
            SetItemDoubleVar(f1, VRD_f1, variablePart);
            SetCurrentItem(variablePart);
            MarkItemChanged(IT_LOADPART);
            SetCurrentItem(loading);
            SetCurrentItem(laminate);
            ASSERT_EQ(LamCalcFPF(0.0), 1);
        }
        SetLoadResponseItemsPendingOn(true);
        SetFirstPlyResultPendingOn(true);
        // The results the run leaves pending made too.
        FirstChild(Response());
    }

    // The images of the response made again, which its block names.
    SharedResponseImages shared;

    Handle Response() const
    {
        const std::vector<Handle> responses = ChildrenOf(laminate, IT_LAMLRSP);
        return responses.empty() ? nullptr : responses.front();
    }

    // Keeps only the response's load-response items, its failure results
    // deleted.
    void DropResults() { DeleteChildItems(Response(), IT_LAMRESRF); }

    // The run's response made again in its place, with the current items
    // that name it: a new response whose fifteen items pend from images of
    // the run's items, followed by copies of its failure results.
    void MakeAgainPending()
    {
        Handle old = Response();
        ASSERT_NE(old, nullptr);
        ASSERT_EQ(LastCreatedChild(laminate), old);
        ASSERT_EQ(old->flags & ITEM_CHILDREN_PENDING, 0u);
        const std::vector<int> order = ImageOrder();
        ASSERT_EQ(shared.holders, 0);
        for (int i = 0; i < LAM_RESPONSE_ITEM_COUNT; ++i) {
            Handle item = LamFindLoadResponsePart(old, LamResponseItemTypes[i]);
            ASSERT_NE(item, nullptr);
            for (int j = 0; j < LAM_RESPONSE_VALUE_COUNT; ++j)
                shared.images[i][j] = At<double>(item, order[static_cast<size_t>(j)]);
        }
        std::vector<Handle> results;
        for (Handle child = FirstChild(old); child != nullptr; child = child->next)
            if (child->type == IT_LAMRESRF)
                results.push_back(CopyItem(child));
        std::vector<Handle> current = CurrentItemsOfCase();
        const double theta = GetItemDoubleVar(VRL_Ltheta, old);
        DeleteStoreItem(old);
        SetCurrentItem(laminate);
        Handle fresh = LamCreateLoadResponse(theta);
        ASSERT_NE(fresh, nullptr);
        ASSERT_TRUE(PendLoadResponse(fresh, shared, LaterPassLoadTypeBits));
        for (Handle result : results)
            ASSERT_EQ(AppendChildItem(fresh, result), 0);
        ASSERT_NE(fresh->flags & ITEM_CHILDREN_PENDING, 0u);
        // No item of the response is created yet.
        for (Handle child = FirstCreatedChild(fresh); child != nullptr; child = child->next)
            ASSERT_NE(child->type, IT_LAMLRSXX);
        auto* list = static_cast<Array*>(GetItemVarPtr(VRC_CurrentItemList, GetCurrentItem(IT_CASE)));
        for (size_t type = 0; type < current.size(); ++type)
            SetHandleArrayElem(static_cast<int>(type), list, current[type] == old ? fresh : current[type]);
    }

    // The case as a reader sees it after the reader: the current items, the
    // saved file, then the tree.
    CaseView Read(const std::function<std::string()>& reader, const ScratchFolder& folder)
    {
        CaseView view;
        view.seen = reader();
        Handle caseItem = GetCurrentItem(IT_CASE);
        const std::vector<Handle> current = CurrentItemsOfCase();
        const std::string path = folder / "case.kdf";
        EXPECT_EQ(WriteCaseFile(path.c_str()), 1);
        static const std::regex runLine(R"(((?:^|\n)[ \t]*(?:time|author|version)=)[^\r\n]*)");
        view.file = std::regex_replace(ReadWholeFile(path), runLine, "$1*");
        const TreePlaces tree(caseItem);
        for (Handle item : current)
            view.current.push_back(tree.Name(item));
        for (Handle response : ChildrenOf(laminate, IT_LAMLRSP))
            for (Handle child = FirstChild(response); child != nullptr; child = child->next)
                view.children.push_back(std::string(ItemTypes[child->type].name) +
                                        (child->type == IT_LAMLRSXX
                                             ? " " + std::to_string(GetItemIntVar(child, VRL_loadtype))
                                             : std::string()));
        Snapshot(caseItem, "IT_CASE", view.tree);
        return view;
    }

    // What the reader sees after the run's items, and after the same
    // response made again with its items pending; the response holds its
    // failure results after the items or none.
    void ExpectPendingAsMade(const std::function<std::string()>& reader, bool withResults, const std::string& what)
    {
        ScratchFolder folder;
        BuildAndRun();
        if (!withResults)
            DropResults();
        const CaseView made = Read(reader, folder);
        BuildAndRun();
        if (!withResults)
            DropResults();
        MakeAgainPending();
        const CaseView pending = Read(reader, folder);
        // The view has made or given up every item: the images are free.
        EXPECT_EQ(shared.holders, 0) << what;
        EXPECT_EQ(pending.seen, made.seen) << what;
        EXPECT_EQ(pending.current, made.current) << what;
        EXPECT_EQ(pending.children, made.children) << what;
        EXPECT_TRUE(pending.tree == made.tree) << what << FirstDifferences(pending.tree, made.tree);
        EXPECT_TRUE(pending.file == made.file) << what;
    }
};

// Every reader, met first by the pending items, whether the response's
// failure results follow them or it has none.
TEST_F(PendingResponseItemsTest, ReadersMeetingTheItemsFirstSeeWhatTheRunsItemsGive)
{
    auto response = [this] { return Response(); };
    const std::pair<const char*, std::function<std::string()>> readers[] = {
        {"nothing before the view", [] { return std::string(); }},
        {"the images unshared, then written over",
         [&] {
             LamUnshareResponseImages(shared.images, shared.holders);
             const std::string seen = std::to_string(shared.holders);
             std::fill(&shared.images[0][0], &shared.images[0][0] + std::size(shared.images) * std::size(shared.images[0]),
                       -1.0);
             return seen;
         }},
        {"a walk of the children",
         [&] {
             std::string seen;
             for (Handle child = FirstChild(response()); child != nullptr; child = child->next)
                 seen += Noted(child->type == IT_LAMLRSXX ? child : nullptr) + ";";
             return seen;
         }},
        {"a count", [&] { return std::to_string(CountChildItemsOfType(response(), IT_LAMLRSXX)); }},
        {"the last child", [&] { return std::string(ItemTypes[LastChild(response())->type].name); }},
        {"a finder and a write",
         [&] {
             Handle item = LamFindLoadResponsePart(response(), LLR_CONST_MECH);
             const std::string seen = Noted(item);
             SetItemDoubleVar(2.5, VRL_N_y, item);
             return seen;
         }},
        {"one item deleted",
         [&] {
             DeleteStoreItem(LamFindLoadResponsePart(response(), LLR_VAR_ACT));
             return Noted(LamFindLoadResponsePart(response(), LLR_VAR_ACT));
         }},
        {"the items deleted", [&] { DeleteChildItems(response(), IT_LAMLRSXX); return std::string(); }},
        {"the failure results deleted", [&] { DeleteChildItems(response(), IT_LAMRESRF); return std::string(); }},
        {"the layer items deleted below the laminate",
         [this] { DeleteChildItems(laminate, IT_LAYRESXX); return std::string(); }},
        {"a save",
         [] {
             ScratchFolder folder;
             const std::string path = folder / "first.kdf";
             return std::to_string(WriteCaseFile(path.c_str()));
         }},
        {"the response deleted", [&] { return std::to_string(DeleteStoreItem(response())); }},
        {"a copy of the laminate",
         [this] {
             Handle copy = CopyItem(laminate);
             return std::to_string(AppendChildItem(GetCurrentItem(IT_CASE), copy));
         }},
        {"the shear pass",
         [&] {
             SetCurrentItem(response());
             LamCalcTransverseShearStresses();
             return Noted(LamFindLoadResponsePart(response(), LLR_RES_MECH));
         }},
        {"a run again",
         [this] {
             SetCurrentItem(loading);
             SetCurrentItem(laminate);
             return std::to_string(LamCalcFPF(0.0));
         }},
        {"a probabilistic sample's look-up",
         [this] {
             ProbAnalysisContext context;
             context.runObjects[PO_SAMPLE_LAMINATE] = laminate;
             context.runObjects[PO_SAMPLE_LOADING] = loading;
             std::vector<double> values;
             const int done = ProbSampleLoadValues(&context, {VRL_RF, VRL_MS}, &values, true);
             std::string seen = std::to_string(done) + " " + Noted(context.runObjects[PO_LOAD_RESPONSE_PART]);
             for (double value : values)
                 seen += " " + Hex(value);
             return seen;
         }},
    };
    for (bool withResults : {true, false})
        for (const auto& [what, reader] : readers)
            ExpectPendingAsMade(reader, withResults,
                                std::string(what) + (withResults ? ", failure results after the items" : ""));
}

// A response takes its items once, its block holding the shared images
// until they are made; counts out of range are refused.
TEST_F(PendingResponseItemsTest, AResponseTakesItsItemsOnce)
{
    BuildAndRun();
    SetCurrentItem(laminate);
    Handle response = LamCreateLoadResponse(1.0);
    ASSERT_NE(response, nullptr);
    const double* image[MAX_PENDING_RESPONSE_ITEMS + 1] = {};
    std::fill(std::begin(image), std::end(image), shared.images[0]);
    int loadType[MAX_PENDING_RESPONSE_ITEMS + 1] = {};
    std::fill(std::begin(loadType), std::end(loadType), LLR_RES_TEMP);
    EXPECT_FALSE(PendLoadResponseItems(response, loadType, image, 0));
    EXPECT_FALSE(PendLoadResponseItems(response, loadType, image, MAX_PENDING_RESPONSE_ITEMS + 1));
    ASSERT_TRUE(PendLoadResponse(response, shared, LaterPassLoadTypeBits));
    EXPECT_FALSE(PendLoadResponse(response, shared, LaterPassLoadTypeBits));
    EXPECT_FALSE(PendLoadResponseItems(response, loadType, image, 1));
    EXPECT_EQ(shared.holders, 1);
    EXPECT_EQ(CountChildItemsOfType(response, IT_LAMLRSXX), LAM_RESPONSE_ITEM_COUNT);
    EXPECT_EQ(shared.holders, 0);
}

// Items pending from images the caller keeps count the block in the
// caller's holders until they are made or given up; given up uncreated (the
// response deleted, as a load edit deletes it), they move their type's count
// as deleting the items a run made moves it.
TEST_F(PendingResponseItemsTest, ItemsGivenUpUncreatedMoveTheirCountAsMadeOnesDeleted)
{
    BuildAndRun();
    SetCurrentItem(laminate);
    int holders = 0;
    Handle refused = LamCreateLoadResponse(2.0);
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(PendLoadResponseOfImages(refused, nullptr, holders, LaterPassLoadTypeBits));
    EXPECT_EQ(refused->flags & ITEM_CHILDREN_PENDING, 0u);
    for (bool made : {false, true}) {
        SetCurrentItem(laminate);
        Handle response = LamCreateLoadResponse(1.0);
        ASSERT_NE(response, nullptr);
        ASSERT_TRUE(PendLoadResponseOfImages(response, shared.images, holders, LaterPassLoadTypeBits));
        EXPECT_EQ(holders, 1);
        if (made) {
            EXPECT_EQ(CountChildItemsOfType(response, IT_LAMLRSXX), LAM_RESPONSE_ITEM_COUNT);
        }
        EXPECT_EQ(holders, made ? 0 : 1);
        const uint64_t before = StoreChangeCount(IT_LAMLRSXX);
        DeleteStoreItem(response);
        EXPECT_EQ(holders, 0) << (made ? "made" : "pending");
        EXPECT_GT(StoreChangeCount(IT_LAMLRSXX), before) << (made ? "made" : "pending");
    }
}

// A first-ply result left pending after the items joins their block: the
// response's children are the items in the run's order, then the result.
TEST_F(PendingResponseItemsTest, AFirstPlyResultPendsAfterTheItems)
{
    BuildAndRun();
    DropResults();
    MakeAgainPending();
    Handle response = Response();
    FailureEvalState state{};
    ASSERT_TRUE(PendFirstPlyResult(&state, response));
    EndFirstPlyResultWrites(&state);
    EXPECT_EQ(FirstCreatedChild(response), nullptr);
    std::vector<int> children;
    for (Handle child = FirstChild(response); child != nullptr; child = child->next)
        children.push_back(child->type == IT_LAMLRSXX ? GetItemIntVar(child, VRL_loadtype) : -child->type);
    std::vector<int> expected(std::begin(LamResponseItemTypes), std::end(LamResponseItemTypes));
    expected.push_back(-IT_LAMRESRF);
    EXPECT_EQ(children, expected);
    EXPECT_EQ(shared.holders, 0);
}

} // namespace
