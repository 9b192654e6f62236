// Tests of the result items and their finders: exact and tolerant keys, items
// created when missing and left current, the settings put back, the failure
// results of the current settings, the FE stiffness terms and z list against
// closed-form values, and the deletion helpers.
#include "laminate/laminate_fixture.h"

#include "failure/failure.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <utility>

namespace {

// A change of a laminate's results, one of those the kept-answer tests make
// in turn.
struct ResultChange {
    const char* change;
    std::function<void()> apply;
};

// For each change in turn: the current laminate made current again and a
// look-up made (`keep`), so that its answer is kept, then the change, then
// `check` twice, told the change (and, the second time, that it asks again).
void AfterEachChange(std::span<const ResultChange> changes, const std::function<void()>& keep,
                     const std::function<void(const std::string&)>& check)
{
    for (const ResultChange& step : changes) {
        // The laminate is taken from the current item and not from a fixed handle, so a step that
        // switches to another laminate stays in force for the steps after it.
        SetCurrentItem(GetCurrentItem(IT_LAMINATE));
        keep();
        step.apply();
        check(step.change);
        // The first check may itself change what is kept, for example when a look-up makes a
        // result that was not there. The second one shows that the answer kept by the first is
        // right too.
        check(std::string(step.change) + ", asked again");
    }
}

class ResultsTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        ply = MakePly("CE");
        loading = CreateStoreItem(IT_LOADING);
        laminate = MakeLaminate();
        Layer("CE", 0, 1e-3);
        Layer("CE", 90, 2e-3);
        Layer("CE", 0, 1e-3);
        // Ends the edit: the three layers (1, 2 and 1 mm at 0, 90 and 0 degrees) become the stack,
        // and a stiffness result at 0 degrees is left under the laminate. Tests that count
        // IT_LAMRES children have to reckon with that item.
        Mark(MOD_STOP);
        options = GetCurrentItem(IT_GENERAL);
    }

    // A load response of the laminate (the fixture's one by default), keyed by
    // hand.
    Handle Response(Handle key, double theta, Handle under = nullptr)
    {
        // A new item goes under the current parent, so the parent is made current first. As a side
        // effect the new response is current afterwards, and without an argument the fixture's
        // laminate is current again, whichever one was before.
        SetCurrentItem(under != nullptr ? under : laminate);
        Handle response = CreateStoreItem(IT_LAMLRSP);
        // The setters differ in argument order: the handle setter takes variable, item, value,
        // while the double setter on the next line takes value, variable, item.
        SetItemHandleVar(VRL_hLoading, response, key);
        SetItemDoubleVar(theta, VRL_Ltheta, response);
        return response;
    }

    // A child of the type under the parent with an int key.
    static Handle Child(Handle parent, int type, int var, int value)
    {
        SetCurrentItem(parent);
        Handle child = CreateStoreItem(type);
        // The int setter has a third order, variable, value, item. Variable and value are both
        // plain ints, so swapping them would still compile.
        SetItemIntVar(var, value, child);
        return child;
    }

    // A result of the layer at theta.
    static Handle LayerResult(Handle layer, double theta)
    {
        SetCurrentItem(layer);
        Handle result = CreateStoreItem(IT_LAYRES);
        SetItemDoubleVar(theta, VRY_theta, result);
        return result;
    }

    // A layer load response under the layer result.
    static Handle LayerResponse(Handle result, Handle key, int loadType)
    {
        SetCurrentItem(result);
        Handle item = CreateStoreItem(IT_LAYRESXX);
        SetItemHandleVar(VRY_hLoading, item, key);
        SetItemIntVar(VRY_loadtype, loadType, item);
        return item;
    }

    // A layer failure result under the layer result.
    static Handle LayerFailure(Handle result, Handle key, int criterion, int resType)
    {
        SetCurrentItem(result);
        Handle item = CreateStoreItem(IT_LAYRESRF);
        SetItemHandleVar(VRY_fLoading, item, key);
        SetItemIntVar(VRY_FailureFunc, criterion, item);
        SetItemIntVar(VRY_ResType, resType, item);
        return item;
    }

    // Looks for a message that starts with the text: rfind with position 0 can match at the
    // beginning and nowhere else. The tests use it to show that a finder without a parent gave up
    // before it tried to create an item, and did not just fail in the attempt.
    static bool NoParentlessItem()
    {
        for (const std::string& message : CapturedDiagnostics)
            if (message.rfind("No current parent item", 0) == 0)
                return false;
        return true;
    }

    Handle ply = nullptr;
    Handle loading = nullptr;
    Handle laminate = nullptr;
    Handle options = nullptr;
};

// ---------------------------------------------------------------------------
// Laminate results at an angle
// ---------------------------------------------------------------------------

TEST_F(ResultsTest, ResultAtAngleIsMadeOnceComputedAndLeftCurrentWithTheAngleSettingKept)
{
    // The angle asked for is an argument, but the setting VRG_LamAngle exists beside it. The odd
    // value 12.5 would show if the call left its own angle there, either after making a result or
    // after finding one.
    SetItemDoubleVar(12.5, VRG_LamAngle, options);
    int resultCount = CountChildItemsOfType(laminate, IT_LAMRES);
    Handle first = LamGetResultAtAngle(30.0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent, laminate);
    EXPECT_EQ(GetItemDoubleVar(VRL_theta, first), 30.0);
    // Bit 1 of the calculation state says that the stiffness is computed. The look-up goes by this
    // bit, so it has to be set together with the values.
    EXPECT_EQ(GetItemIntVar(first, VRL_EgnCalcStat) & 1, 1);
    EXPECT_NE(GetItemDoubleVar(VRL_SA_11, first), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRG_LamAngle, options), 12.5) << "after creating";

    SetCurrentItem(laminate);
    EXPECT_EQ(LamGetResultAtAngle(30.0), first);
    EXPECT_EQ(GetCurrentItem(IT_LAMRES), first);
    EXPECT_EQ(GetItemDoubleVar(VRG_LamAngle, options), 12.5) << "after finding";
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), resultCount + 1);
}

// The answer LamGetResultAtAngle keeps from one call to the next: after each
// way the laminate's results can change (made, linked, sorted, deleted, moved,
// a key or calculation state written through the accessors or straight at its
// place, another laminate current, the layout changed), each call gives the
// first result of the current laminate whose key is within tolerance, as a
// walk over its children finds it, with its stiffness computed and left
// current; a call that finds none makes one at the end. Keys are written
// straight at their places only in the result a call gave (the program writes
// them through the accessors only).
TEST_F(ResultsTest, KeptResultAtAngleFollowsEveryChangeOfTheResults)
{
    Handle otherLaminate = MakeLaminate("M");
    Layer("CE", 45, 1e-3);
    Mark(MOD_STOP);
    SetCurrentItem(laminate);
    // The reference answer, found without anything kept: the first child of the current laminate
    // with a key within 1e-15. It asks for the current laminate on each call, so it follows the
    // steps that switch laminates.
    auto walked = [](double theta) {
        for (Handle child = FirstChild(GetCurrentItem(IT_LAMINATE)); child != nullptr; child = child->next)
            if (child->type == IT_LAMRES && std::fabs(GetItemDoubleVar(VRL_theta, child) - theta) <= 1e-15)
                return child;
        return Handle{nullptr};
    };
    // A result at theta under the parent, its stiffness marked computed.
    auto made = [](Handle parent, double theta) {
        SetCurrentItem(parent);
        Handle result = CreateStoreItem(IT_LAMRES);
        SetItemDoubleVar(theta, VRL_theta, result);
        SetItemIntVar(VRL_EgnCalcStat, 1, result);
        return result;
    };
    // The keys are written while the item has no parent. Linking it is then the one change that
    // the laminate sees, so the look-up has to notice the link itself and cannot rely on a key
    // being written afterwards.
    auto unlinked = [](double theta) {
        Handle result = AllocItem(IT_LAMRES);
        SetItemDoubleVar(theta, VRL_theta, result);
        SetItemIntVar(VRL_EgnCalcStat, 1, result);
        return result;
    };
    // Takes the address meant for reading and casts the const away, so a write through it passes
    // by the setters. The look-up can then learn of the new key by reading it again and not from a
    // notice of change.
    auto rawTheta = [](Handle result) {
        return const_cast<double*>(static_cast<const double*>(GetItemVarPtrToRead(VRL_theta, result)));
    };
    auto rawCalcStat = [](Handle result) {
        return const_cast<int*>(static_cast<const int*>(GetItemVarPtrToRead(VRL_EgnCalcStat, result)));
    };
    // Filled by the steps as they run and used by later ones, so the order of the steps matters: a
    // step moved ahead of the one that sets its handle would work on null.
    Handle first = nullptr;
    Handle second = nullptr;
    const ResultChange steps[] = {
        {"none made yet", [] {}},
        {"a result made by the look-up", [&] { first = LamGetResultAtAngle(0.0); }},
        {"another with the same key after it", [&] { second = made(laminate, 0.0); }},
        {"the first one's key written", [&] { SetItemDoubleVar(1.0, VRL_theta, first); }},
        {"its key written back", [&] { SetItemDoubleVar(0.0, VRL_theta, first); }},
        {"the first one's key written at its place", [&] { *rawTheta(first) = 2.0; }},
        {"its key written back", [&] { SetItemDoubleVar(0.0, VRL_theta, first); }},
        {"the first one's key moved within tolerance at its place", [&] { *rawTheta(first) = 5e-16; }},
        {"the first one's stiffness state cleared at its place", [&] { *rawCalcStat(first) = 0; }},
        {"the first one's stiffness state cleared", [&] { SetItemIntVar(VRL_EgnCalcStat, 0, first); }},
        {"the first one's key written through its address",
         [&] { *static_cast<double*>(GetItemVarPtr(VRL_theta, first)) = 3.0; }},
        {"the results sorted by angle",
         [&] {
             SetCurrentItem(laminate);
             SortItemsByVar(VRL_theta, 0);
         }},
        {"a matching one linked first",
         [&] { InsertChildItem(laminate, unlinked(0.0), FirstChild(laminate)); }},
        {"the first child deleted", [&] { DeleteStoreItem(FirstChild(laminate)); }},
        {"the first matching one deleted", [&] { DeleteStoreItem(walked(0.0)); }},
        {"the second one moved to the other laminate",
         [&] {
             UnlinkChildItem(second);
             AppendChildItem(otherLaminate, second);
         }},
        {"a matching one appended", [&] { AppendChildItem(laminate, unlinked(0.0)); }},
        {"the other laminate made current", [&] { SetCurrentItem(otherLaminate); }},
        {"a result made there", [&] { made(otherLaminate, 0.0); }},
        {"the laminate made current again", [&] { SetCurrentItem(laminate); }},
        {"the layout changed with a key written at its place",
         [&] {
             // The generation is raised and the key written at its place in one step, so the kept
             // answer meets a new layout and a new key together. The angle 7 is among those asked
             // for below, so the item is looked for under its old key and its new one.
             ++store_layout::generation;
             *rawTheta(walked(0.0)) = 7.0;
         }},
    };
    // Asking for several angles in a row also shows that an answer kept for one angle is not
    // handed out for another.
    const double asked[] = {0.0, 7.0, 30.0};
    AfterEachChange(
        steps, [] { (void)LamGetResultAtAngle(0.0); },
        [&](const std::string& when) {
            for (double theta : asked) {
                const std::string what = when + ", angle " + std::to_string(theta);
                // Has to be taken before the look-up, which makes a result when there is none.
                // Afterwards the walk would find that new item and the two cases could no longer
                // be told apart.
                Handle expected = walked(theta);
                Handle result = LamGetResultAtAngle(theta);
                ASSERT_NE(result, nullptr) << what;
                if (expected != nullptr)
                    EXPECT_EQ(result, expected) << what;
                else
                    EXPECT_TRUE(result->next == nullptr && result->parent == GetCurrentItem(IT_LAMINATE)) << what;
                // Holds in both cases: a result found is the first match, and a result just made
                // is now the one that the walk finds.
                EXPECT_EQ(result, walked(theta)) << what;
                EXPECT_EQ(GetItemIntVar(result, VRL_EgnCalcStat) & 1, 1) << what;
                EXPECT_EQ(GetCurrentItem(IT_LAMRES), result) << what;
            }
        });
}

TEST_F(ResultsTest, ResultAtAngleMatchesWithin1e15AndNeverNormalisesTheAngle)
{
    Handle atZero = LamGetResultAtAngle(0.0);
    EXPECT_EQ(LamGetResultAtAngle(5e-16), atZero);
    // The limit itself still matches, as the difference is exactly 1e-15.
    EXPECT_EQ(LamGetResultAtAngle(-1e-15), atZero);
    EXPECT_NE(LamGetResultAtAngle(3e-15), atZero);
    Handle at90 = LamGetResultAtAngle(90.0);
    EXPECT_NE(LamGetResultAtAngle(-270.0), at90);
    // The four are 0, 3e-15, 90 and -270. The angle -270 points the same way as 90 but gets an
    // item of its own, because keys are compared as numbers and not as directions.
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), 4);
}

TEST_F(ResultsTest, ResultWhoseStiffnessBitIsSetIsNotComputedAgain)
{
    Handle result = CreateStoreItem(IT_LAMRES);
    SetItemDoubleVar(45.0, VRL_theta, result);
    // The bit is set although no stiffness was ever stored. SA_11 staying undefined shows that the
    // bit alone decides, so code that makes a stiffness out of date must clear the bit, or the old
    // values are served.
    SetItemIntVar(VRL_EgnCalcStat, 1, result);
    EXPECT_EQ(LamGetResultAtAngle(45.0), result);
    EXPECT_EQ(GetItemDoubleVar(VRL_SA_11, result), DBL_MAX);
}

TEST_F(ResultsTest, ResultAtAngleWithoutCurrentLaminateCreatesNothing)
{
    int resultCount = CountChildItemsOfType(laminate, IT_LAMRES);
    // A new result would have no parent here. The call has to return null before it creates
    // anything, which the absence of a diagnostic confirms.
    ClearCurrentItemTree(IT_LAMINATE);
    EXPECT_EQ(LamGetResultAtAngle(30.0), nullptr);
    EXPECT_TRUE(NoParentlessItem());
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), resultCount);
}

// ---------------------------------------------------------------------------
// Load responses and their parts
// ---------------------------------------------------------------------------

TEST_F(ResultsTest, LoadResponseIsFoundByLoadingHandleAndExactAngle)
{
    Handle other = CreateStoreItem(IT_LOADING);
    // These two angles would be one key for LamGetResultAtAngle, which allows 1e-15. Load
    // responses are compared exactly: 0 and 5e-16 are two items, and 1e-16, which lies between
    // them, finds neither.
    Handle atZero = Response(loading, 0.0);
    Handle atTiny = Response(loading, 5e-16);
    Handle otherAtZero = Response(other, 0.0);
    Handle at90 = Response(loading, 90.0);
    // A null loading is a key like any other and finds the response stored with null. It does not
    // mean that any loading will do.
    Handle unloaded = Response(nullptr, 0.0);
    struct Case {
        Handle key;
        double theta;
        Handle expected;
    } cases[] = {
        {loading, 0.0, atZero},   {loading, 5e-16, atTiny},  {other, 0.0, otherAtZero},
        {loading, 90.0, at90},    {loading, -270.0, nullptr}, {loading, 1e-16, nullptr},
        {nullptr, 0.0, unloaded}, {other, 90.0, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LamFindLoadResponse(c.key, c.theta), c.expected) << c.theta;
}

// A response made by LamCreateLoadResponse holds its keys, the angle bit for
// bit (-0 too) and the current loading (or none), and counts the changes of
// load responses that making one and setting its keys by the setters counts:
// one for each key whose bits differ from those of a new item.
TEST_F(ResultsTest, NewLoadResponseHoldsItsKeysAndCountsTheSettersChanges)
{
    const struct {
        double theta;
        bool withLoading;
    } cases[] = {{0.0, true}, {-0.0, true}, {30.0, true}, {0.0, false}, {-45.5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.theta << (c.withLoading ? " with" : " without") << " a loading");
        Handle key = c.withLoading ? loading : nullptr;
        SetCurrentItem(laminate);
        // The expected number of changes is measured on a response made with the setters and not
        // written down as a constant, so the comparison stays right if the way changes are counted
        // is altered.
        const uint64_t beforeByHand = StoreChangeCount(IT_LAMLRSP);
        Handle byHand = Response(key, c.theta);
        const uint64_t byHandChanges = StoreChangeCount(IT_LAMLRSP) - beforeByHand;
        // LamCreateLoadResponse takes the angle alone and reads the loading from the current item.
        // The case without a loading therefore needs the current loading cleared.
        if (c.withLoading)
            SetCurrentItem(loading);
        else
            ClearCurrentItemTree(IT_LOADING);
        SetCurrentItem(laminate);
        // Read after the items have been made current, so the difference covers the creation and
        // nothing before it.
        const uint64_t before = StoreChangeCount(IT_LAMLRSP);
        Handle made = LamCreateLoadResponse(c.theta);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(StoreChangeCount(IT_LAMLRSP) - before, byHandChanges);
        EXPECT_EQ(GetItemPtrVar(VRL_hLoading, made), key);
        // Compared as bits, because 0.0 == -0.0 is true and a lost sign would pass an ordinary
        // comparison.
        EXPECT_EQ(std::bit_cast<uint64_t>(GetItemDoubleVar(VRL_Ltheta, made)), std::bit_cast<uint64_t>(c.theta));
        EXPECT_EQ(made->parent, laminate);
        // Both responses go before the next case, so each case starts from the same laminate.
        DeleteStoreItem(made);
        DeleteStoreItem(byHand);
    }
}

// The answer LamFindLoadResponse keeps from one call to the next, and the
// answers it is told of (a laminate left without load responses by the
// loading's results dropped, a response made by LamCreateLoadResponse):
// after each way the laminate's load responses can change, each call gives
// the first response with both keys, as a walk over the current laminate's
// children finds it, for the keys asked for and for others.
TEST_F(ResultsTest, KeptLoadResponseAnswerFollowsEveryChangeOfTheResponses)
{
    Handle otherLaminate = MakeLaminate("M");
    Layer("CE", 45, 1e-3);
    Mark(MOD_STOP);
    // The other laminate gets a response with the very keys asked for later. It must not be given
    // as the answer while the first laminate is current, however well its keys match.
    Response(loading, 0.0, otherLaminate);
    Handle other = CreateStoreItem(IT_LOADING);
    SetCurrentItem(laminate);
    auto walked = [](Handle key, double theta) {
        for (Handle child = FirstChild(GetCurrentItem(IT_LAMINATE)); child != nullptr; child = child->next)
            if (child->type == IT_LAMLRSP && GetItemPtrVar(VRL_hLoading, child) == key &&
                GetItemDoubleVar(VRL_Ltheta, child) == theta)
                return child;
        return Handle{nullptr};
    };
    auto unlinked = [](Handle key, double theta) {
        Handle response = AllocItem(IT_LAMLRSP);
        SetItemHandleVar(VRL_hLoading, response, key);
        SetItemDoubleVar(theta, VRL_Ltheta, response);
        return response;
    };
    auto created = [&](double theta) {
        // The loading is made current because LamCreateLoadResponse reads it from there. The
        // laminate is selected again afterwards so that it is the parent of the new response.
        SetCurrentItem(loading);
        SetCurrentItem(GetCurrentItem(IT_LAMINATE));
        return LamCreateLoadResponse(theta);
    };
    Handle first = nullptr;
    Handle second = nullptr;
    const ResultChange steps[] = {
        {"none made yet", [] {}},
        {"a response made", [&] { first = created(0.0); }},
        {"another with the same keys after it", [&] { second = Response(loading, 0.0); }},
        {"the first one's angle written", [&] { SetItemDoubleVar(1.0, VRL_Ltheta, first); }},
        {"its angle written back", [&] { SetItemDoubleVar(0.0, VRL_Ltheta, first); }},
        {"the first one's loading written", [&] { SetItemHandleVar(VRL_hLoading, first, other); }},
        {"its loading written back", [&] { SetItemHandleVar(VRL_hLoading, first, loading); }},
        {"the first one's angle written through its address",
         [&] { *static_cast<double*>(GetItemVarPtr(VRL_Ltheta, first)) = 2.0; }},
        {"the responses sorted by angle", [&] { SortItemsByVar(VRL_Ltheta, 0); }},
        {"a matching one linked first",
         [&] { InsertChildItem(laminate, unlinked(loading, 0.0), FirstChild(laminate)); }},
        {"the first child deleted", [&] { DeleteStoreItem(FirstChild(laminate)); }},
        {"the second one moved to the other laminate",
         [&] {
             // The moved response keeps its address and both keys, and its parent is all that
             // changes. A kept handle whose keys still match is therefore not enough: it also has
             // to belong to the current laminate.
             UnlinkChildItem(second);
             AppendChildItem(otherLaminate, second);
         }},
        {"a matching one appended", [&] { AppendChildItem(laminate, unlinked(loading, 0.0)); }},
        {"a response of the other loading made", [&] { Response(other, 0.0); }},
        {"the loading's results dropped, the other loading's left", [&] { LamDropResultsOfLoading(loading); }},
        {"the other loading's results dropped", [&] { LamDropResultsOfLoading(other); }},
        {"a response made after the drop", [&] { first = created(0.0); }},
        {"a response at another angle made", [&] { created(5.0); }},
        {"the other laminate made current", [&] { SetCurrentItem(otherLaminate); }},
        {"its results dropped, made current again",
         [&] {
             LamDropResultsOfLoading(loading);
             SetCurrentItem(otherLaminate);
         }},
        {"a response made there", [&] { created(0.0); }},
        {"an unlinked one linked there", [&] { AppendChildItem(otherLaminate, unlinked(other, 0.0)); }},
        {"the laminate made current again", [&] { SetCurrentItem(laminate); }},
        {"the other loading's results dropped", [&] { LamDropResultsOfLoading(other); }},
        {"its results dropped again", [&] { LamDropResultsOfLoading(loading); }},
    };
    // The second and third pair each differ from the first in one key, the loading or the angle.
    // Unlike LamGetResultAtAngle this finder makes nothing, so "none" is an answer too, and one
    // that has to be given up as soon as a matching response appears.
    const std::pair<Handle, double> asked[] = {{loading, 0.0}, {other, 0.0}, {loading, 5.0}};
    AfterEachChange(
        steps, [&] { (void)LamFindLoadResponse(loading, 0.0); },
        [&](const std::string& when) {
            for (const auto& [key, theta] : asked)
                EXPECT_EQ(LamFindLoadResponse(key, theta), walked(key, theta))
                    << when << ", angle " << theta << (key == other ? ", the other loading" : "");
        });
}

TEST_F(ResultsTest, LoadResponsePartIsFoundByLoadTypeUnderTheResponseMadeCurrent)
{
    Handle first = Response(loading, 0.0);
    Handle variable = Child(first, IT_LAMLRSXX, VRL_loadtype, LLR_VAR_ACT);
    Handle constant = Child(first, IT_LAMLRSXX, VRL_loadtype, LLR_CONST_ACT);
    Handle second = Response(loading, 10.0);
    // This load type exists under the second response alone. Looking for it under the first must
    // give null, although an item of that type is in the same laminate.
    Child(second, IT_LAMLRSXX, VRL_loadtype, LLR_RES_ACT);

    EXPECT_EQ(LamFindLoadResponsePart(first, LLR_CONST_ACT), constant);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), first);
    EXPECT_EQ(LamFindLoadResponsePart(first, LLR_VAR_ACT), variable);
    EXPECT_EQ(LamFindLoadResponsePart(first, LLR_RES_ACT), nullptr) << "a part of another response";

    CapturedDiagnostics.clear();
    // Null does not mean "nothing found" here. It is reported as a diagnostic, and the search then
    // goes on under the current response, which the calls above left at the first one. The list of
    // messages is cleared beforehand so that the report is known to come from this call.
    EXPECT_EQ(LamFindLoadResponsePart(nullptr, LLR_VAR_ACT), variable) << "searched under the current response";
    EXPECT_TRUE(Captured("SetItemByHandle: NULL handle"));
}

// ---------------------------------------------------------------------------
// Laminate failure result items
// ---------------------------------------------------------------------------

TEST_F(ResultsTest, FailureResultsAreToldApartByAllSevenKeys)
{
    Handle response = Response(loading, 0.0);
    Handle a = LamResRFCreate(response, 2, 5, 2, 23, 23, 23, FR_FPF);
    // Differs from the first result in the sixth criterion alone (0 for 23), so a finder that
    // skipped this key would return the wrong one of the two. The look-ups below then change one
    // key at a time, which has to give null.
    Handle b = LamResRFCreate(response, 2, 5, 2, 23, 23, 0, FR_FPF);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->parent, response);
    EXPECT_EQ(GetCurrentItem(IT_LAMRESRF), b);
    EXPECT_EQ(LamFindResRF(response, 2, 5, 2, 23, 23, 23, FR_FPF), a);
    EXPECT_EQ(LamFindResRF(response, 2, 5, 2, 23, 23, 0, FR_FPF), b);
    EXPECT_EQ(LamFindResRF(response, 2, 5, 2, 23, 23, 23, FR_DLF), nullptr);
    EXPECT_EQ(LamFindResRF(response, 2, 5, 2, 23, 0, 23, FR_FPF), nullptr);
    EXPECT_EQ(LamFindResRF(response, 3, 5, 2, 23, 23, 23, FR_FPF), nullptr);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), response);
}

TEST_F(ResultsTest, FailureResultFindersWithoutLoadResponseChangeNothing)
{
    Handle response = Response(loading, 0.0);
    Handle result = LamResRFCreate(response, 1, 1, 1, 1, 1, 1, FR_FPF);
    // Unlike LamFindLoadResponsePart, this finder does not fall back on the current response when
    // given null: it returns null and leaves the current failure result where it was.
    EXPECT_EQ(LamFindResRF(nullptr, 1, 1, 1, 1, 1, 1, FR_FPF), nullptr);
    EXPECT_EQ(GetCurrentItem(IT_LAMRESRF), result);

    SetCurrentItem(laminate);
    // The laminate is current, so an item created regardless could end up in the wrong place or
    // without a parent. The call must create nothing, and the count under the response stays at 1.
    EXPECT_EQ(LamResRFCreate(nullptr, 1, 1, 1, 1, 1, 1, FR_FPF), nullptr);
    EXPECT_TRUE(NoParentlessItem());
    EXPECT_EQ(CountChildItemsOfType(response, IT_LAMRESRF), 1);
}

// ---------------------------------------------------------------------------
// Layer results
// ---------------------------------------------------------------------------

TEST_F(ResultsTest, LayerFindersMatchEveryKey)
{
    Handle layer = Stack(laminate)[1];
    Handle other = CreateStoreItem(IT_LOADING);
    Handle atZero = LayerResult(layer, 0.0);
    Handle atTiny = LayerResult(layer, 5e-16);
    SetCurrentItem(layer);
    EXPECT_EQ(LayerFindResult(0.0), atZero);
    EXPECT_EQ(LayerFindResult(5e-16), atTiny);
    // Layer results are compared exactly: 1e-16 is closer to 0 than 5e-16 is, yet it matches
    // neither item.
    EXPECT_EQ(LayerFindResult(1e-16), nullptr) << "exact angle";

    Handle mech = LayerResponse(atZero, loading, LLR_VAR_MECH);
    Handle act = LayerResponse(atZero, loading, LLR_VAR_ACT);
    Handle otherMech = LayerResponse(atZero, other, LLR_VAR_MECH);
    EXPECT_EQ(LayerFindLoadResponse(atZero, loading, LLR_VAR_MECH), mech);
    EXPECT_EQ(LayerFindLoadResponse(atZero, loading, LLR_VAR_ACT), act);
    EXPECT_EQ(LayerFindLoadResponse(atZero, other, LLR_VAR_MECH), otherMech);
    EXPECT_EQ(LayerFindLoadResponse(atZero, other, LLR_VAR_ACT), nullptr);
    EXPECT_EQ(LayerFindLoadResponse(atTiny, loading, LLR_VAR_MECH), nullptr);
    // The finder makes the layer result it is given current before it searches, and leaves it so
    // even when the search fails. Code that goes on to use the current layer result has to allow
    // for this.
    EXPECT_EQ(GetCurrentItem(IT_LAYRES), atTiny);
    // LayerResponseOfType takes no layer result and searches under the current one, so that has to
    // be set first.
    SetCurrentItem(atZero);
    EXPECT_EQ(LayerResponseOfType(other, LLR_VAR_MECH), otherMech);

    Handle fpf = LayerFailure(atZero, loading, 5, FR_FPF_ONLY);
    Handle dlf = LayerFailure(atZero, loading, 5, FR_DLF_ONLY);
    EXPECT_EQ(LayerFindResRF(atZero, loading, 5, FR_FPF_ONLY), fpf);
    EXPECT_EQ(LayerFindResRF(atZero, loading, 5, FR_DLF_ONLY), dlf);
    EXPECT_EQ(LayerFindResRF(atZero, loading, 2, FR_FPF_ONLY), nullptr);
    EXPECT_EQ(LayerFindResRF(atZero, other, 5, FR_FPF_ONLY), nullptr);
}

TEST_F(ResultsTest, LayerLoadResponseIsCreatedZeroOnceAndOnlyUnderAnExistingLayerResult)
{
    Handle layer = Stack(laminate)[0];
    SetCurrentItem(layer);
    // The layer has no result at 30 degrees yet. The call makes the load response when it is
    // absent but not the layer result above it, so it gives null here and tries no creation.
    EXPECT_EQ(LayerGetLoadResponse(30.0, loading, LLR_RES_ACT), nullptr);
    EXPECT_TRUE(NoParentlessItem());

    Handle result = LayerResult(layer, 30.0);
    SetCurrentItem(layer);
    Handle item = LayerGetLoadResponse(30.0, loading, LLR_RES_ACT);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent, result);
    EXPECT_EQ(GetItemPtrVar(VRY_hLoading, item), loading);
    EXPECT_EQ(GetItemIntVar(item, VRY_loadtype), LLR_RES_ACT);
    // The variable list ends with -1. A new item starts with zeros in each listed variable and not
    // with the undefined value, so contributions can be added to it straight away.
    for (const int* var = LayerResponseVarList; *var != -1; ++var)
        EXPECT_EQ(GetItemDoubleVar(*var, item), 0.0) << GetVarName(*var);
    EXPECT_EQ(GetCurrentItem(IT_LAYRESXX), item);

    SetCurrentItem(layer);
    EXPECT_EQ(LayerGetLoadResponse(30.0, loading, LLR_RES_ACT), item);
    EXPECT_EQ(GetCurrentItem(IT_LAYRESXX), item);
    // A different load type at the same angle and loading is a separate item, which gives the two
    // children counted below.
    EXPECT_NE(LayerGetLoadResponse(30.0, loading, LLR_VAR_ACT), item);
    EXPECT_EQ(CountChildItemsOfType(result, IT_LAYRESXX), 2);
}

TEST_F(ResultsTest, StrengthItemOfALayerIsTheItemOfItsPlyWithThatType)
{
    SetCurrentItem(ply);
    Handle ultimate = Child(ply, IT_STRESS, VRS_Type, 0);
    Handle first = Child(ply, IT_STRESS, VRS_Type, 1);
    Handle layer = Stack(laminate)[0];
    // The item is chosen by its type value and not by its position: the strength item of type 1
    // was made second.
    EXPECT_EQ(LayerResStressItem(layer, 1), first);
    EXPECT_EQ(LayerResStressItem(layer, 0), ultimate);
    EXPECT_EQ(LayerResStressItem(layer, 3), nullptr);

    // The fixture's ply still has a strength item of type 1, so a look-up that fell back on the
    // current ply would return it in place of null.
    SetItemHandleVar(VRY_LhPly, layer, nullptr);
    EXPECT_EQ(LayerResStressItem(layer, 1), nullptr) << "never a strength item of the ply current before";
}

// The mechanical-only totals: per layer with a result at theta, VAR_ACT and
// RES_ACT copy VAR_MECH and CONST_ACT is zero.
TEST_F(ResultsTest, MechanicalTotalsCopyTheMechanicalResponseOfEveryLayerWithAResult)
{
    std::vector<Handle> layers = Stack(laminate);
    Handle result = LayerResult(layers[0], 15.0);
    Handle mech = LayerResponse(result, loading, LLR_VAR_MECH);
    // One variable gets 5.0e6 and the others 1.0, so a copy that mixed up the variables would show
    // in the checks of sig_1t and eps_xb.
    for (const int* var = LayerResponseVarList; *var != -1; ++var)
        SetItemDoubleVar(*var == VRY_sig_1t ? 5.0e6 : 1.0, *var, mech);
    // The second layer has a result, but at 0 degrees, and the third has none. Both must be passed
    // over at 15 degrees without a result being made for them.
    LayerResult(layers[1], 0.0);
    Response(loading, 15.0);

    LayerSetMechanicalTotals(15.0);
    EXPECT_TRUE(NoParentlessItem());
    // The mechanical response and the three totals made from it: VAR_ACT, RES_ACT and CONST_ACT.
    EXPECT_EQ(CountChildItemsOfType(result, IT_LAYRESXX), 4);
    for (int loadType : {LLR_VAR_ACT, LLR_RES_ACT, LLR_CONST_ACT}) {
        Handle item = LayerFindLoadResponse(result, loading, loadType);
        ASSERT_NE(item, nullptr) << loadType;
        double expected = loadType == LLR_CONST_ACT ? 0.0 : 5.0e6;
        EXPECT_EQ(GetItemDoubleVar(VRY_sig_1t, item), expected) << loadType;
        EXPECT_EQ(GetItemDoubleVar(VRY_eps_xb, item), loadType == LLR_CONST_ACT ? 0.0 : 1.0) << loadType;
    }
    EXPECT_EQ(CountChildItemsOfType(FirstChild(layers[1]), IT_LAYRESXX), 0) << "no result at 15 degrees";
    EXPECT_EQ(CountChildItemsOfType(layers[2], IT_LAYRES), 0);
}

TEST_F(ResultsTest, LayerResponseSumsCountUndefinedAsZeroAndCutCancellation)
{
    Handle result = LayerResult(Stack(laminate)[0], 0.0);
    Handle first = LayerResponse(result, loading, LLR_VAR_INT);
    Handle second = LayerResponse(result, loading, LLR_VAR_TEMP);
    SetItemDoubleVar(1.0, VRY_eps_xt, first);
    // The sum is 1 - (1 - 1e-14) = 1e-14. That is below 1e-13 of the first operand, so it counts
    // as rounding left over from cancellation and becomes exactly 0. The second strain leaves
    // 1e-10, which is above the limit and is kept.
    SetItemDoubleVar(-(1.0 - 1e-14), VRY_eps_xt, second);
    SetItemDoubleVar(1.0, VRY_eps_yt, first);
    SetItemDoubleVar(-(1.0 - 1e-10), VRY_eps_yt, second);
    // Set in one of the two items only, as is the next one, so each sum meets an undefined operand
    // once on either side. Adding DBL_MAX as a number would swamp the defined value.
    SetItemDoubleVar(2.5, VRY_sig_1m, second);
    SetItemDoubleVar(3.0, VRY_sig_2m, first);

    AddLayerResponse(first, second);
    EXPECT_EQ(GetItemDoubleVar(VRY_eps_xt, first), 0.0) << "below 1e-13 of the first operand";
    EXPECT_NEAR(GetItemDoubleVar(VRY_eps_yt, first), 1e-10, 1e-16);
    EXPECT_EQ(GetItemDoubleVar(VRY_sig_1m, first), 2.5) << "undefined first value counts as 0";
    EXPECT_EQ(GetItemDoubleVar(VRY_sig_2m, first), 3.0) << "undefined second value counts as 0";

    SubtractLayerResponse(first, second);
    EXPECT_EQ(GetItemDoubleVar(VRY_sig_1m, first), 0.0);
    // A null second item counts as zeros throughout, so 3.0 stays. sig_6b was defined in neither
    // item and reads 0, not undefined, after the sums.
    SubtractLayerResponse(first, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRY_sig_2m, first), 3.0);
    EXPECT_EQ(GetItemDoubleVar(VRY_sig_6b, first), 0.0);
}

// ---------------------------------------------------------------------------
// Classification, FE stiffness terms and the z list
// ---------------------------------------------------------------------------

TEST_F(ResultsTest, FirstLayerBelowTheTopFaceOfAClassifiedSandwich)
{
    struct Case {
        int laminateType;
        int lastFaceTop;
        int expectedLayer; // -1: none
    } cases[] = {
        {LT_SOLID, 0, -1},           {LT_MIXED, 0, -1},         {LT_SANDWICH | LT_SANDW_HM, 0, 1},
        {LT_SANDWICH | LT_SANDW_HC, 1, 2}, {LT_SANDWICH | LT_SANDW_METAL, 2, -1},
    };
    // The answer is the layer after the last one of the top face: last face layer 0 gives layer 1,
    // and 1 gives layer 2. With 2 the next index would be 3, beyond the three layers, so the
    // result is null. The two types without a sandwich give null whatever the index is.
    std::vector<Handle> layers = Stack(laminate);
    for (const Case& c : cases) {
        // A defined core thickness marks the laminate as classified already, so the types planted
        // below are used as they are. Left undefined, it would start a classification that
        // overwrites them.
        SetItemDoubleVar(1e-3, VRL_h_c, laminate);
        SetItemIntVar(VRL_iLaminateType, c.laminateType, laminate);
        SetItemIntVar(VRL_iLastFaceT, c.lastFaceTop, laminate);
        // Nothing is current before the call, so the check after it can tell whether the call made
        // the laminate current itself.
        ClearCurrentItemTree(IT_LAMINATE);
        Handle expected = c.expectedLayer >= 0 ? layers[c.expectedLayer] : nullptr;
        EXPECT_EQ(LamEnsureClassified(laminate), expected) << c.laminateType;
        Handle current = (c.laminateType & LT_SANDWICH) != 0 ? laminate : nullptr;
        EXPECT_EQ(GetCurrentItem(IT_LAMINATE), current) << "made current for a sandwich only";
    }
}

TEST_F(ResultsTest, AnUnclassifiedLaminateIsClassifiedFirst)
{
    Handle core = MakePly("Core");
    SetItemIntVar(VRP_Physical, 1, core);
    SetItemIntVar(VRP_Physical, 4, ply);
    Handle sandwich = MakeLaminate("S");
    Layer("CE", 0, 1e-3);
    Layer("Core", 0, 10e-3);
    Layer("CE", 0, 1e-3);
    Mark(MOD_STOP);
    // Null stands for the current laminate, here the new sandwich. The core ply differs from the
    // faces in its physical class, so classification finds the one-layer top face and the core
    // below it at index 1.
    EXPECT_EQ(LamEnsureClassified(nullptr), Stack(sandwich)[1]);
    EXPECT_NE(GetItemDoubleVar(VRL_h_c, sandwich), DBL_MAX);

    // Both kinds of layer here are the same ply, so there is no core: the answer is null, and the
    // type is stored as solid.
    SetCurrentItem(laminate);
    EXPECT_EQ(LamEnsureClassified(nullptr), nullptr) << "a solid laminate";
    EXPECT_EQ(GetItemIntVar(laminate, VRL_iLaminateType), LT_SOLID);
}

// One 0-degree ply of thickness t: A = Q t and D = Q t^3 / 12 (Jones, section
// 4.2); turned by 90 degrees, Qbar(90).
TEST_F(ResultsTest, FEStiffnessOfASinglePlyLaminateIsTheClosedFormOneAndKeepsTheAngleSetting)
{
    const double t = 2e-3;
    Handle single = MakeLaminate("Single");
    Layer("CE", 0, t);
    Mark(MOD_STOP);
    // A value that neither pass uses, so it shows whether the angle setting is put back after
    // results at 0 and 90 degrees have been made.
    SetItemDoubleVar(-7.0, VRG_LamAngle, options);
    for (double theta : {0.0, 90.0}) {
        std::array<double, 9> Q = QbarAt(CarbonEpoxy, theta);
        double D[3][3];
        LamGetFEStiffness(D, VRL_SD, theta);
        // The index i runs through the matrix row by row, i / 3 being the row and i % 3 the
        // column. For t = 2e-3 the factor t^3 / 12 is 6.67e-10. The 11 term at the angle serves as
        // scale, because the 16 and 26 terms are zero or rounding noise, where a purely relative
        // comparison would fail.
        for (int i = 0; i < 9; ++i)
            ExpectRelative(D[i / 3][i % 3], Q[i] * t * t * t / 12.0, 1e-12, Q[0] * t * t * t / 12.0,
                           "D at " + std::to_string(theta));
        DenseMatrix* A = NewDenseMatrix(3, 3);
        LamFillFEStiffnessMatrix(A, VRL_SA, theta);
        for (int i = 0; i < 9; ++i)
            ExpectRelative(A->row[i / 3][i % 3], Q[i] * t, 1e-12, Q[0] * t, "A at " + std::to_string(theta));
        FreeDenseMatrix(A);
    }
    EXPECT_EQ(GetItemDoubleVar(VRG_LamAngle, options), -7.0);
    // The angle setting is put back but the current result is not: the result of the last angle
    // asked for stays current.
    EXPECT_EQ(GetItemDoubleVar(VRL_theta, GetCurrentItem(IT_LAMRES)), 90.0);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), single);
}

TEST_F(ResultsTest, FEShearTermsFillOnlyTheLeadingTwoByTwoBlock)
{
    Handle result = LamGetResultAtAngle(0.0);
    // Plain numbers in place of computed stiffnesses, so each cell of the output can be traced to
    // its variable: 44 goes to the first diagonal cell, 55 to the second and 45 to both cells
    // beside them.
    SetItemDoubleVar(4.0, VRL_kSA_44, result);
    SetItemDoubleVar(5.0, VRL_kSA_45, result);
    SetItemDoubleVar(6.0, VRL_kSA_55, result);
    // Marked current, so the transverse shear pass keeps the values.
    SetItemIntVar(VRL_EgnCalcStat, GetItemIntVar(result, VRL_EgnCalcStat) | CALC_SHEAR_STIFFNESS, result);
    double out[3][3];
    // Filled with -1 so that cells the call does not write can be told from cells it sets to zero.
    // The third row and column must keep the -1.
    for (auto& row : out)
        for (double& value : row)
            value = -1.0;
    LamGetFEStiffness(out, VRL_kSA_55, 0.0);
    const double expected[3][3] = {{4.0, 5.0, -1.0}, {5.0, 6.0, -1.0}, {-1.0, -1.0, -1.0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(out[i][j], expected[i][j]) << i << "," << j;

    DenseMatrix* m = NewDenseMatrix(2, 2);
    // Here the 44 variable names the shear block, above it was the 55 one. Either selects the
    // whole 2 by 2 block, and the matrix needs no third row.
    LamFillFEStiffnessMatrix(m, VRL_kSA_44, 0.0);
    EXPECT_EQ(m->row[0][0], 4.0);
    EXPECT_EQ(m->row[0][1], 5.0);
    EXPECT_EQ(m->row[1][0], 5.0);
    EXPECT_EQ(m->row[1][1], 6.0);
    FreeDenseMatrix(m);

    LamGetFEStiffness(out, VRL_h, 0.0);
    EXPECT_EQ(out[2][2], -1.0) << "not a stiffness term: nothing written";
}

TEST_F(ResultsTest, LayerZListOfLayersOneTwoOneThick)
{
    Handle stack = MakeLaminate("Z");
    Layer("CE", 0, 1.0);
    Layer("CE", 45, 2.0);
    Layer("CE", 0, 1.0);
    Mark(MOD_STOP);
    SetCurrentItem(laminate);
    // Without a buffer the list is allocated and the caller releases it with FreeBlock. Each layer
    // gives three values, top, middle and bottom: the total of 4 puts the top at -2, so the layers
    // read -2, -1.5, -1, then -1, 0, 1, then 1, 1.5, 2. An interface therefore appears twice, and
    // a caller's buffer needs three values per layer.
    double* z = LamLayerZList(nullptr, stack);
    ASSERT_NE(z, nullptr);
    const double expected[9] = {-2.0, -1.5, -1.0, -1.0, 0.0, 1.0, 1.0, 1.5, 2.0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(z[i], expected[i]) << i;
    FreeBlock(z);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);

    double buffer[9];
    // With no laminate current the call still works on the one it is given, and leaves none
    // current afterwards.
    ClearCurrentItemTree(IT_LAMINATE);
    EXPECT_EQ(LamLayerZList(buffer, stack), buffer);
    EXPECT_EQ(buffer[4], 0.0);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), nullptr);

    Handle empty = MakeLaminate("Empty");
    RebuildLaminateLayers(1, 0);
    // A laminate without layers gives null even when a buffer is passed, so the return value has
    // to be tested before the buffer is read.
    EXPECT_EQ(LamLayerZList(buffer, empty), nullptr);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), empty);
}

// ---------------------------------------------------------------------------
// Failure results of the current settings
// ---------------------------------------------------------------------------

TEST_F(ResultsTest, FailureKeysFollowTheSettingsAndTheCriterionSubstitution)
{
    // Some settings are replaced when they become keys: 6 for NH becomes 2, 8 for NC becomes 1 and
    // 7 for NADH becomes 0, while 7 for NCH is kept. Results are stored and found under the
    // replaced numbers.
    const std::pair<int, int> settings[] = {{VRG_FFuncN, 2},  {VRG_FFuncNUD, 5},  {VRG_FFuncNH, 6},
                                            {VRG_FFuncNC, 8}, {VRG_FFuncNCH, 7},  {VRG_FFuncNADH, 7},
                                            {VRG_ResType, FR_DLF}};
    for (const auto& [var, value] : settings)
        SetItemIntVar(var, value, options);
    // Entry 1 of the criterion table holds 13, and the index set on the next line selects it. With
    // multiple criteria on, 13 takes the place of one key, chosen by the ply type: fN for type 12
    // and fNUD for type 1. With the switch off the table is ignored.
    SetItemIntTblVar(VRG_FailureFunctionsI, 1, options, 13);
    SetItemIntVar(VRG_MultipleCritInd, 1, options);
    struct Case {
        int multiple;
        int plyType;
        LamFailureKeys expected;
    } cases[] = {
        {0, 12, {2, 5, 2, 1, 7, 0, FR_DLF}},
        {1, 12, {13, 5, 2, 1, 7, 0, FR_DLF}},
        {1, 1, {2, 13, 2, 1, 7, 0, FR_DLF}},
    };
    for (const Case& c : cases) {
        SetItemIntVar(VRG_MultipleCrit, c.multiple, options);
        SetItemIntVar(VRG_MultiFFPlyType, c.plyType, options);
        LamFailureKeys k = CurrentLamFailureKeys(0);
        EXPECT_EQ(std::vector<int>({k.fN, k.fNUD, k.fNH, k.fNC, k.fNCH, k.fNADH, k.resType}),
                  std::vector<int>({c.expected.fN, c.expected.fNUD, c.expected.fNH, c.expected.fNC,
                                    c.expected.fNCH, c.expected.fNADH, c.expected.resType}))
            << c.multiple << " " << c.plyType;
    }
}

TEST_F(ResultsTest, MetalSandwichLooksUpDesignLoadAndWrinklingResultsAsFirstPlyFailure)
{
    struct Case {
        int laminateType;
        int resType;
        int effective;
    } cases[] = {
        {LT_SANDWICH | LT_SANDW_METAL, FR_DLF, FR_FPF},   {LT_SANDWICH | LT_SANDW_METAL, FR_WRINK, FR_FPF},
        {LT_SANDWICH | LT_SANDW_METAL, FR_DLF_ONLY, FR_DLF_ONLY}, {LT_SANDWICH | LT_SANDW_HM, FR_DLF, FR_DLF},
        {LT_SOLID, FR_WRINK, FR_WRINK},
    };
    for (const Case& c : cases) {
        SetItemIntVar(VRL_iLaminateType, c.laminateType, laminate);
        // The laminate type is read from the current laminate. For a metal sandwich FR_DLF and
        // FR_WRINK are looked up as FR_FPF, while FR_DLF_ONLY passes unchanged, as do the types of
        // other laminates.
        EXPECT_EQ(EffectiveResultType(c.resType), c.effective) << c.laminateType << " " << c.resType;
    }
}

TEST_F(ResultsTest, LaminateFailureResultOfTheCurrentSettingsIsFoundAndMadeCurrent)
{
    for (int var : {VRG_FFuncN, VRG_FFuncNUD, VRG_FFuncNH, VRG_FFuncNC, VRG_FFuncNCH, VRG_MultipleCrit})
        SetItemIntVar(var, 0, options);
    // The results below are stored with 0 for this criterion. They are found all the same, because
    // the setting 7 becomes key 0 when the keys are made.
    SetItemIntVar(VRG_FFuncNADH, 7, options);
    SetItemIntVar(VRG_ResType, FR_DLF, options);
    SetItemIntVar(VRL_iLaminateType, LT_SANDWICH | LT_SANDW_METAL, laminate);
    Handle response = Response(loading, 0.0);
    Handle fpf = LamResRFCreate(response, 0, 0, 0, 0, 0, 0, FR_FPF);
    Handle dlf = LamResRFCreate(response, 0, 0, 0, 0, 0, 0, FR_DLF);
    struct Case {
        double lamAngle;
        int useEffective;
        // The flag decides whether the result type is translated first: for this metal sandwich
        // FR_DLF finds the FPF item with 1 and the DLF item with 0. The angles 200 and DBL_MAX are
        // out of range and search at 0. The angle -180 is within range and searched as it stands,
        // and no response has it.
        Handle expected;
    } cases[] = {{0.0, 1, fpf}, {0.0, 0, dlf}, {200.0, 1, fpf}, {DBL_MAX, 0, dlf}, {-180.0, 1, nullptr}};
    for (const Case& c : cases) {
        SetItemDoubleVar(c.lamAngle, VRG_LamAngle, options);
        SetCurrentItem(laminate);
        EXPECT_EQ(LamFindFailureResult(c.useEffective), c.expected != nullptr ? 1 : 0) << c.lamAngle;
        if (c.expected != nullptr) {
            EXPECT_EQ(GetCurrentItem(IT_LAMRESRF), c.expected) << c.lamAngle;
        }
    }

    SetItemDoubleVar(0.0, VRG_LamAngle, options);
    // Puts a known failure result in the current place, so the failed search below can be seen to
    // leave it there.
    SetCurrentItemRaw(IT_LAMRESRF, dlf);
    SetItemIntVar(VRG_FFuncNCH, 3, options);
    EXPECT_EQ(LamFindFailureResult(1), 0) << "other criteria";
    EXPECT_EQ(GetCurrentItem(IT_LAMRESRF), dlf) << "left as it was";
    ClearCurrentItemTree(IT_LAMINATE);
    EXPECT_EQ(LamFindFailureResult(1), 0) << "no current laminate";
}

TEST_F(ResultsTest, LayerFailureResultUsesThePlysDefaultCriterionAndTheTwoLayerResultTypes)
{
    // With these three properties the ply is judged by the unidirectional criterion 5 and not by
    // the general criterion 2. The third failure result below, stored under 2, is there to be
    // passed over.
    SetItemIntVar(VRP_Physical, 4, ply);
    SetItemIntVar(VRP_Mechanical, 4, ply);
    SetItemIntVar(VRP_Reinforcement, 1, ply);
    SetItemIntVar(VRG_FFuncNUD, 5, options);
    SetItemIntVar(VRG_FFuncN, 2, options);
    SetItemIntVar(VRG_ResType, FR_DLF, options);
    SetItemIntVar(VRG_MultipleCrit, 0, options);
    SetItemDoubleVar(0.0, VRG_LamAngle, options);
    Handle layer = Stack(laminate)[1];
    // The angle setting is 0 and the result lies at 5e-16, so this search allows a tolerance,
    // where LayerFindResult would compare exactly.
    Handle result = LayerResult(layer, 5e-16);
    // Layer results know two types, 0 for first-ply failure and 1 for the other. FR_DLF leads to
    // type 0 in a metal sandwich and to type 1 in the solid laminate.
    Handle fpf = LayerFailure(result, loading, 5, 0);
    Handle dlf = LayerFailure(result, loading, 5, 1);
    LayerFailure(result, loading, 2, 1);
    struct Case {
        int laminateType;
        Handle expected;
    } cases[] = {{LT_SANDWICH | LT_SANDW_METAL, fpf}, {LT_SOLID, dlf}};
    for (const Case& c : cases) {
        SetItemIntVar(VRL_iLaminateType, c.laminateType, laminate);
        SetCurrentItem(layer);
        EXPECT_EQ(LayerFindFailureResult(), 1) << c.laminateType;
        EXPECT_EQ(GetCurrentItem(IT_LAYRESRF), c.expected) << c.laminateType;
        EXPECT_EQ(GetCurrentItem(IT_LAYRES), result);
    }

    // Without a physical class the ply gets criterion 23, under which nothing is stored yet. Once
    // an item with that key is added below, the same search succeeds.
    SetItemIntVar(VRP_Physical, 0, ply);
    SetCurrentItem(layer);
    EXPECT_EQ(LayerFindFailureResult(), 0) << "criterion 23 for a ply without class";
    LayerFailure(result, loading, 23, 1);
    SetCurrentItem(layer);
    EXPECT_EQ(LayerFindFailureResult(), 1);
}

TEST(ReserveFactors, TheSmallerOneOrACriticalMarkSurvives)
{
    struct Case {
        double previous;
        double fresh;
        double merged;
    } cases[] = {
        {1.5, 1.2, 1.2},         {1.2, 1.5, 1.2},         {1.5, DBL_MAX, 1.5},     {1.5, DBL_INF, 1.5},
        {RF_CRIT, 1.2, RF_CRIT}, {1.5, RF_CRIT, RF_CRIT}, {DBL_MAX, 1.2, 1.2},     {DBL_INF, RF_CRIT, RF_CRIT},
        {0.8, HUGE_VAL, 0.8},
    };
    // Undefined, infinite and HUGE_VAL count as "no new value", so the earlier factor stays, and
    // an undefined earlier one gives way to 1.2. RF_CRIT on either side wins over any number, so a
    // critical mark set by one pass is not lost in a later one.
    for (const Case& c : cases)
        EXPECT_EQ(MergedReserveFactor(c.previous, c.fresh), c.merged) << c.previous << " " << c.fresh;
}

TEST_F(ResultsTest, SecondFailureRunPutsTheFourSettingsBackAndDropsTheOldResults)
{
    // These four settings must read the same after the call as before it, since the caller's next
    // run depends on them. The checks below compare each one with the value given here.
    SetItemDoubleVar(1.5, VRG_FoSc, options);
    SetItemDoubleVar(1.25, VRG_FoSv, options);
    SetItemIntVar(VRG_DLF, 1, options);
    SetItemIntVar(VRG_ResType, FR_DLF, options);
    Handle response = Response(loading, 0.0);
    Handle old = LamResRFCreate(response, 0, 0, 0, 0, 0, 0, FR_DLF);
    SetItemDoubleVar(1.5, VRL_RF, old);

    SetCurrentItem(laminate);
    LamEvalFailureResult(0.0);
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSc, options), 1.5);
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSv, options), 1.25);
    EXPECT_EQ(GetItemIntVar(options, VRG_DLF), 1);
    EXPECT_EQ(GetItemIntVar(options, VRG_ResType), FR_DLF);
    // The old response went with its failure result; the fresh run computed
    // a new response but, its plies having no strengths, no failure result.
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMLRSP), 1);
    for (Handle response : ChildrenOf(laminate, IT_LAMLRSP))
        EXPECT_EQ(CountChildItemsOfType(response, IT_LAMRESRF), 0);
    EXPECT_EQ(GetCurrentItem(IT_LAMRESRF), nullptr);
}

// ---------------------------------------------------------------------------
// Deletion helpers
// ---------------------------------------------------------------------------

TEST_F(ResultsTest, FlaggedStrengthItemsAreCopiedFirstPlyFailureFirst)
{
    Handle target = MakePly("Sample");
    SetCurrentItem(ply);
    Handle ultimate = Child(ply, IT_STRESS, VRS_Type, 0);
    // Marks the type 0 item, so its copy can be recognised among the target's children by content
    // and not by type alone.
    At<double>(ultimate, VRS_e1t) = 7.0e8;
    EXPECT_EQ(CopyFlaggedStressItems(ply, target), 1) << "only an SFF item";
    Handle first = Child(ply, IT_STRESS, VRS_Type, 1);
    Child(ply, IT_STRESS, VRS_Type, 2);
    // Of the three items those of type 1 and type 0 are copied, in that order, and type 2 is left
    // out. The copy from the first call is not removed, so the target ends with types 0, 1, 0.
    EXPECT_EQ(CopyFlaggedStressItems(ply, target), 2);

    std::vector<Handle> copies = ChildrenOf(target, IT_STRESS);
    ASSERT_EQ(copies.size(), 3u);
    const int expectedTypes[] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GetItemIntVar(copies[i], VRS_Type), expectedTypes[i]) << i;
        EXPECT_NE(copies[i], ultimate);
        EXPECT_NE(copies[i], first);
        EXPECT_EQ(copies[i]->parent, target);
    }
    EXPECT_EQ(At<double>(copies[2], VRS_e1t), 7.0e8);
    EXPECT_EQ(CountChildItemsOfType(ply, IT_STRESS), 3);
    EXPECT_EQ(CopyFlaggedStressItems(ply, nullptr), 0);
    EXPECT_EQ(CopyFlaggedStressItems(nullptr, target), 0);
}

TEST_F(ResultsTest, TemporaryLaminateGoesWithItsPliesAndNothingElse)
{
    Handle keep = MakePly("Keep");
    Handle copyA = MakePly("TmpA");
    Handle copyB = MakePly("TmpB");
    Handle sample = MakeLaminate("Sample");
    Layer("TmpA", 0, 1e-3);
    Layer("TmpB", 90, 1e-3);
    Layer("TmpA", 0, 1e-3);
    Mark(MOD_STOP);
    ASSERT_EQ(GetItemTblCount(VRL_PlyRefList, sample), 2);
    // The table now names TmpA twice and ends with a null entry. The deletion has to pass over
    // both, because a ply deleted once must not be deleted again through its second entry.
    SetItemHandleTblVar(VRL_PlyRefList, 2, sample, copyA);
    SetItemHandleTblVar(VRL_PlyRefList, 3, sample, nullptr);

    LamDeleteWithPlies(sample);
    std::vector<Handle> left = Children(CurrentCase);
    // Compares addresses alone. The handles of the deleted items must not be dereferenced any
    // more, so nothing is read from them here.
    auto holds = [&](Handle item) { return std::find(left.begin(), left.end(), item) != left.end(); };
    EXPECT_FALSE(holds(sample));
    EXPECT_FALSE(holds(copyA));
    EXPECT_FALSE(holds(copyB));
    EXPECT_TRUE(holds(keep));
    EXPECT_TRUE(holds(ply));
    EXPECT_TRUE(holds(laminate));
    EXPECT_EQ(Stack(laminate).size(), 3u);
}

TEST_F(ResultsTest, AnalysisResultsOfTheCurrentLaminateGoAndItsAngleResultsStay)
{
    Handle other = MakeLaminate("Other");
    Layer("CE", 0, 1e-3);
    Mark(MOD_STOP);
    std::vector<Handle> results;
    // Both laminates get one of each kind of result, so the checks can compare the one that is
    // cleared with one that must stay whole.
    for (Handle item : {laminate, other}) {
        Handle response = Response(loading, 0.0, item);
        Child(response, IT_LAMLRSXX, VRL_loadtype, LLR_RES_ACT);
        LamResRFCreate(response, 0, 0, 0, 0, 0, 0, FR_FPF);
        Handle result = LayerResult(Stack(item)[0], 0.0);
        LayerResponse(result, loading, LLR_RES_ACT);
        LayerFailure(result, loading, 5, FR_FPF_ONLY);
        results.push_back(result);
    }
    // Metal-sandwich results are children of the case, keyed by the laminate.
    std::vector<Handle> sandwichResults;
    for (Handle item : {laminate, other}) {
        SetCurrentItem(GetCurrentItem(IT_CASE));
        Handle sandwich = CreateStoreItem(IT_MSWRES);
        SetItemHandleVar(VRMS_hLam, sandwich, item);
        sandwichResults.push_back(sandwich);
    }
    // LamDeleteResults has no argument and works on the current laminate, and the loop above left
    // the case's items current.
    SetCurrentItem(laminate);
    LamDeleteResults();
    std::vector<Handle> left = ChildrenOf(GetCurrentItem(IT_CASE), IT_MSWRES);
    EXPECT_EQ(left, std::vector<Handle>{sandwichResults[1]});
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMLRSP), 0);
    // The layer result itself stays and loses its two children, the load response and the failure
    // result. It is keyed by the angle alone, whereas the children depend on a loading.
    EXPECT_EQ(Children(results[0]).size(), 0u);
    EXPECT_EQ(ChildrenOf(Stack(laminate)[0], IT_LAYRES), std::vector<Handle>{results[0]});
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), 1) << "the stiffness at 0 degrees";
    EXPECT_EQ(CountChildItemsOfType(other, IT_LAMLRSP), 1);
    EXPECT_EQ(Children(results[1]).size(), 2u);
}

TEST_F(ResultsTest, AngleResultsOfEveryLaminateGoAndEverythingElseStays)
{
    Handle second = MakeLaminate("Second");
    Layer("CE", 45, 1e-3);
    Mark(MOD_STOP);
    for (Handle item : {laminate, second}) {
        SetCurrentItem(item);
        LamGetResultAtAngle(30.0);
        for (Handle layer : Stack(item))
            LayerResult(layer, 30.0);
    }
    Handle response = Response(loading, 0.0);
    // An angle result placed under a load response and not directly under a laminate, to show that
    // the deletion searches below the first level.
    Handle nested = AllocItem(IT_LAMRES);
    AppendChildItem(response, nested);
    // The first child of the layer is the result made for it in the loop above. The response
    // placed under it has to go with its parent.
    Handle layerResponse = LayerResponse(FirstChild(Stack(laminate)[0]), loading, LLR_VAR_ACT);
    ASSERT_NE(layerResponse, nullptr);

    LamDeleteAllAngleResults();
    for (Handle item : {laminate, second}) {
        EXPECT_EQ(CountChildItemsOfType(item, IT_LAMRES), 0);
        for (Handle layer : Stack(item))
            EXPECT_EQ(CountChildItemsOfType(layer, IT_LAYRES), 0);
    }
    EXPECT_EQ(CountChildItemsOfType(response, IT_LAMRES), 0) << "deeper results go too";
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMLRSP), 1);
    EXPECT_EQ(Stack(laminate).size(), 3u);
    // The current laminate is not put back by the deletion: making the response above had left the
    // first laminate current, and afterwards it is the second.
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), second);
}

} // namespace

namespace {

// A changed loading, or a changed load part of it, drops every response keyed
// by that loading and nothing keyed by another one.
TEST_F(ResultsTest, ChangingALoadingOrItsLoadPartDropsItsResponsesOnly)
{
    Handle other = CreateStoreItem(IT_LOADING);
    std::vector<Handle> layers = Stack(laminate);
    ASSERT_FALSE(layers.empty());
    Handle layer = layers[0];
    for (int changedType : {IT_LOADING, IT_LOADPART}) {
        SCOPED_TRACE(changedType == IT_LOADING ? "loading" : "load part");
        Handle mine = Response(loading, 0.0);
        Handle theirs = Response(other, 0.0);
        Handle result = LayerResult(layer, 0.0);
        Handle myLayerResponse = LayerResponse(result, loading, LLR_VAR_ACT);
        Handle theirLayerResponse = LayerResponse(result, other, LLR_VAR_ACT);

        SetCurrentItem(loading);
        // A load part is a child of the loading, so the mark has to find the loading above the
        // changed part to know which responses to drop.
        if (changedType == IT_LOADPART)
            SetCurrentItem(CreateStoreItem(IT_LOADPART));
        MarkItemChanged(changedType);

        std::vector<Handle> responses = ChildrenOf(laminate, IT_LAMLRSP);
        // The dropped response is looked for by its address in the list of those left. Its handle
        // is no longer valid after the mark, so it is compared but not read.
        EXPECT_EQ(std::count(responses.begin(), responses.end(), mine), 0);
        EXPECT_EQ(std::count(responses.begin(), responses.end(), theirs), 1);
        std::vector<Handle> layerResponses = ChildrenOf(result, IT_LAYRESXX);
        EXPECT_EQ(std::count(layerResponses.begin(), layerResponses.end(), myLayerResponse), 0);
        EXPECT_EQ(std::count(layerResponses.begin(), layerResponses.end(), theirLayerResponse), 1);
        DeleteStoreItem(theirs);
        // Takes the remaining layer response along, so the round for the load part starts without
        // items from the round before.
        DeleteStoreItem(result);
    }
}

} // namespace
