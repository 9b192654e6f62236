// The failure evaluation of a run whose only change is the load, on images:
// from what the last complete run left and the arrays of the edited load,
// each layer's failure result and the laminate results the next run of the
// store path stores, value for value and text for text.
#include "laminate/response_fixture.h"
#include "laminate/snapshot_fixture.h"

#include "failure/failure.h"
#include "failure/fpf_internal.h"
#include "laminate/laminate_internal.h"
#include "support/failuresetup.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Resultants = std::array<double, 6>;
constexpr Resultants NoLoad{};

struct FailureCase {
    const char* name;
    std::vector<double> angles;
    int criterion;
    Resultants variableBefore, constantBefore;
    Resultants variableAfter, constantAfter;
};

// Each edit moves the critical layers: tension across the 0° layers, then
// along them (or shear, or a moment), then back.
const FailureCase Cases[] = {
    {"Tsai-Wu, 8 layers, constant part", {0, 45, -45, 90, 90, -45, 45, 0}, CRIT_TSAI_WU,
     {1.5e5, 0, 0, 0, 0, 0}, {0.2e5, 0, 0, 0, 0, 0}, {0, 1.5e5, 0, 0, 0, 0}, {0, 0.3e5, 0, 0, 0, 0}},
    {"maximum stress, 8 layers", {0, 45, -45, 90, 90, -45, 45, 0}, CRIT_MAX_STRESS,
     {1.5e5, 0, 0, 0, 0, 0}, NoLoad, {0, 0, 1.2e5, 0, 0, 0}, NoLoad},
    {"Tsai-Wu, 4 layers, moment", {0, 90, 90, 0}, CRIT_TSAI_WU,
     {1.0e5, 0, 0, 0, 0, 0}, NoLoad, {0.2e5, 0, 0, 0, 15.0, 0}, {0, 0.1e5, 0, 0, 0, 0}},
    {"maximum stress, 4 layers, constant part", {0, 90, 90, 0}, CRIT_MAX_STRESS,
     {1.0e5, 0, 0, 0, 0, 0}, {0.4e5, 0, 0, 0, 0, 0}, {0, 1.0e5, 0, 0, 0, 0}, {-0.6e5, 0.2e5, 0, 0, 0, 0}},
    // Tsai-Wu names the modes of its layers; without a constant part the
    // evaluation may leave them owed.
    {"Tsai-Wu, 8 layers", {0, 45, -45, 90, 90, -45, 45, 0}, CRIT_TSAI_WU,
     {1.5e5, 0, 0, 0, 0, 0}, NoLoad, {0, 0.5e5, 0.3e5, 0, 0, 0}, NoLoad},
};

class LoadOnlyFailureTest : public ResponseTest {
protected:
    void CaptureRun(const FailureCase& row)
    {
        NewFailureCase({{VRP_G_31, 7.17e9}, {VRP_G_23, 3.5e9}});
        SetItemIntVar(VRG_FFuncNUD, row.criterion, GetCurrentItem(IT_GENERAL));
        SetLoads(row.variableBefore, row.constantBefore);
        Build(HandLaminate{row.angles});
        FailureRun();
        ASSERT_TRUE(CaptureLoadOnlyArrays(laminate, loading, 0.0, arrays));
        ASSERT_TRUE(CaptureLoadOnlyFailure(arrays, setUp));
    }

    // The edit, the images of the edited load computed (no current item
    // changing), then the store path's run.
    void EditComputeRun(const Resultants& variable, const Resultants& constant)
    {
        double components[2][6];
        EditLoads(variable, constant, components);
        ASSERT_TRUE(ComputeLoadOnlyArrays(arrays, components, run));
        const std::vector<Handle> current = CurrentItemsOfCase();
        ASSERT_TRUE(ComputeLoadOnlyFailure(setUp, run, failure));
        EXPECT_EQ(CurrentItemsOfCase(), current);
        TakeImages();
        FailureRun();
    }

    // What the images hold, taken before anything else runs: the layers'
    // failure results, then the laminate results as items made of them.
    void TakeImages()
    {
        images.clear();
        for (Handle image : failure.layerImages) {
            // What the step owes the image, paid as at the creation of a
            // pending result.
            WritePendingLayerModes(image);
            images.push_back(Lines(image));
            if (GetItemPtrVar(VRY_fLoading, image) != loading)
                images.back().push_back("another loading");
        }
        const int count = failure.lamResults != nullptr ? LoadOnlyLamResultCount(*failure.lamResults) : 0;
        for (int i = 0; i < count; ++i) {
            Handle item = NewItemOfLoadOnlyLamResult(*failure.lamResults, i);
            images.push_back(Lines(item));
            FreeItem(item);
        }
    }

    static std::vector<std::string> Lines(Handle item)
    {
        std::vector<std::string> lines;
        if (item != nullptr)
            Snapshot(item, "", lines);
        return lines;
    }

    // The store path's failure result of stack layer k.
    Handle LayerFailureResult(int k) const
    {
        for (Handle result : ChildrenOf(Stack(laminate)[k], IT_LAYRES))
            if (GetItemDoubleVar(VRY_theta, result) == 0.0)
                for (Handle item : ChildrenOf(result, IT_LAYRESRF))
                    if (GetItemPtrVar(VRY_fLoading, item) == loading && GetItemIntVar(item, VRY_ResType) == FR_FPF_ONLY)
                        return item;
        return nullptr;
    }

    // Every difference between what the store path stored and the images.
    std::vector<std::string> Differences() const
    {
        std::vector<Handle> stored;
        for (size_t k = 0; k < failure.layerImages.size(); ++k)
            stored.push_back(LayerFailureResult(static_cast<int>(k)));
        const std::vector<Handle> results = ChildrenOf(Response(loading, 0.0), IT_LAMRESRF);
        stored.insert(stored.end(), results.begin(), results.end());
        if (stored.size() != images.size())
            return {std::to_string(images.size()) + " images, " + std::to_string(stored.size()) + " items"};
        std::vector<std::string> found;
        for (size_t i = 0; i < stored.size(); ++i) {
            const std::vector<std::string> lines = Lines(stored[i]);
            if (stored[i] == nullptr || lines != images[i])
                found.push_back("result " + std::to_string(i) + ":" + FirstDifferences(lines, images[i]));
        }
        return found;
    }

    // The body of CopiesOfTheImagesTakeWhatIsOwedToThem for one case.
    void CopiesTakeWhatIsOwedToThem(const FailureCase& row);

    LoadOnlyArrays arrays;
    LoadOnlyFailureSetUp setUp;
    LoadOnlyRun run;
    LoadOnlyFailure failure;
    std::vector<std::vector<std::string>> images;
};

TEST_F(LoadOnlyFailureTest, TheImagesOfAnEditedLoadHoldTheFailureResultsOfTheNextRun)
{
    for (const FailureCase& row : Cases) {
        SCOPED_TRACE(row.name);
        CaptureRun(row);
        ASSERT_FALSE(HasFatalFailure());
        // The critical layers the store path names after each edit: they move.
        std::vector<std::string> critical;
        for (const auto& [variable, constant] :
             {std::pair{row.variableAfter, row.constantAfter}, {row.variableBefore, row.constantBefore}}) {
            EditComputeRun(variable, constant);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(Differences(), std::vector<std::string>{});
            Handle first = ChildrenOf(Response(loading, 0.0), IT_LAMRESRF).at(0);
            critical.push_back(Text(first, VRL_CritLayers) != nullptr ? Text(first, VRL_CritLayers) : "");
        }
        EXPECT_NE(critical[0], critical[1]);
        failure.FreeImages();
        failure.lamResults.reset();
    }
}

// The comparison sees a reserve factor one ulp off and another mode text.
TEST_F(LoadOnlyFailureTest, TheComparisonSeesAnUlpAndAText)
{
    CaptureRun(Cases[0]);
    ASSERT_FALSE(HasFatalFailure());
    EditComputeRun(Cases[0].variableAfter, Cases[0].constantAfter);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Differences(), std::vector<std::string>{});
    Handle image = failure.layerImages[3];
    const double rf = GetItemDoubleVar(VRY_RFt, image);
    SetItemDoubleVar(std::nextafter(rf, DBL_MAX), VRY_RFt, image);
    TakeImages();
    EXPECT_EQ(Differences().size(), 1u);
    SetItemDoubleVar(rf, VRY_RFt, image);
    SetItemStringVar(VRY_FailureMode, image, "other");
    TakeImages();
    EXPECT_EQ(Differences().size(), 1u);
    failure.FreeImages();
}

// The mode texts owed to the images are those of the run, whatever changed
// between the run and the first read of the images: the text table, a
// strength of the ply, its class. Each edit is undone before the store
// path's run the images are compared with.
TEST_F(LoadOnlyFailureTest, TheModesOwedToTheImagesAreThoseOfTheRun)
{
    constexpr int modeTexts[] = {TXI_FMODE_TENS_1, TXI_FMODE_COMP_1, TXI_FMODE_TENS_2, TXI_FMODE_COMP_2,
                                 TXI_FMODE_SHEAR};
    std::vector<std::optional<std::string>> saved;
    for (int text : modeTexts)
        saved.push_back(TxiTexts[text].text);
    double strength = 0.0;
    int mechanical = 0;
    const std::pair<const char*, std::function<void(bool)>> edits[] = {
        {"the mode texts",
         [&](bool undo) {
             for (size_t n = 0; n < std::size(modeTexts); ++n)
                 TxiTexts[modeTexts[n]].text = undo ? saved[n] : std::optional<std::string>("changed");
         }},
        {"a strength of the ply",
         [&](bool undo) {
             Handle item = ChildrenOf(ply, IT_STRESS).at(0);
             if (!undo)
                 strength = GetItemDoubleVar(VRS_s2t, item);
             SetItemDoubleVar(undo ? strength : 0.5 * strength, VRS_s2t, item);
         }},
        {"the ply's class (isotropic)",
         [&](bool undo) {
             if (!undo)
                 mechanical = GetItemIntVar(ply, VRP_Mechanical);
             SetItemIntVar(VRP_Mechanical, undo ? mechanical : 1, ply);
         }},
    };
    for (const FailureCase* row : {&Cases[4], &Cases[2]}) {
        for (const auto& [what, edit] : edits) {
            SCOPED_TRACE(std::string(row->name) + ", " + what);
            CaptureRun(*row);
            ASSERT_FALSE(HasFatalFailure());
            double components[2][6];
            EditLoads(row->variableAfter, row->constantAfter, components);
            ASSERT_TRUE(ComputeLoadOnlyArrays(arrays, components, run));
            ASSERT_TRUE(ComputeLoadOnlyFailure(setUp, run, failure));
            edit(false);
            TakeImages();
            edit(true);
            FailureRun();
            EXPECT_EQ(Differences(), std::vector<std::string>{});
            failure.FreeImages();
            failure.lamResults.reset();
        }
    }
}

// Copies of the images stand for the layers' failure results: what the step
// owes the images goes with them and is paid at their creation, after more
// runs of the store path have used the state's tables, as the first of those
// runs stored it. An image freed leaves nothing owed to its address.
TEST_F(LoadOnlyFailureTest, CopiesOfTheImagesTakeWhatIsOwedToThem)
{
    for (const FailureCase& row : {Cases[0], Cases[4]}) {
        SCOPED_TRACE(row.name);
        CopiesTakeWhatIsOwedToThem(row);
        ASSERT_FALSE(HasFatalFailure());
    }
}

void LoadOnlyFailureTest::CopiesTakeWhatIsOwedToThem(const FailureCase& row)
{
    CaptureRun(row);
    ASSERT_FALSE(HasFatalFailure());
    double components[2][6];
    EditLoads(row.variableAfter, row.constantAfter, components);
    ASSERT_TRUE(ComputeLoadOnlyArrays(arrays, components, run));
    ASSERT_TRUE(ComputeLoadOnlyFailure(setUp, run, failure));
    // Half of what is owed is handed over before the store path's run, half
    // after it (then kept apart from the notes of that run's step).
    std::vector<Handle> copies;
    for (Handle image : failure.layerImages) {
        copies.push_back(NewLoadOnlyFailureImage(image));
        ASSERT_NE(copies.back(), nullptr);
        if (copies.size() % 2 == 0)
            MovePendingLayerModes(image, copies.back());
    }
    FailureRun();
    for (size_t k = 0; k < copies.size(); k += 2)
        MovePendingLayerModes(failure.layerImages[k], copies[k]);
    std::vector<std::vector<std::string>> stored;
    for (size_t k = 0; k < copies.size(); ++k)
        stored.push_back(Lines(LayerFailureResult(static_cast<int>(k))));
    // The next edit moves the critical layers: other texts in the tables.
    SetLoads(row.variableBefore, row.constantBefore);
    SetCurrentItem(variablePart);
    MarkItemChanged(IT_LOADPART);
    FailureRun();
    ASSERT_NE(Lines(LayerFailureResult(0)), stored[0]);
    for (size_t k = 0; k < copies.size(); ++k) {
        SCOPED_TRACE(k);
        WritePendingLayerModes(failure.layerImages[k]); // owes nothing now
        WritePendingLayerModes(copies[k]);
        EXPECT_EQ(FirstDifferences(Lines(copies[k]), stored[k]), "");
        FreeLoadOnlyImage(copies[k], StoreLayoutGeneration());
    }
    // Owed again, then freed: a new result at the address takes nothing,
    // nor one that takes over what the address is owed.
    ASSERT_TRUE(ComputeLoadOnlyFailure(setUp, run, failure));
    const std::vector<Handle> freed = failure.layerImages;
    failure.FreeImages();
    std::vector<Handle> fresh;
    for (size_t k = 0; k < stored.size(); ++k) {
        fresh.push_back(AllocItem(IT_LAYRESRF));
        const std::vector<std::string> before = Lines(fresh.back());
        WritePendingLayerModes(fresh.back());
        MovePendingLayerModes(freed[k], fresh.back());
        WritePendingLayerModes(fresh.back());
        EXPECT_EQ(Lines(fresh.back()), before);
    }
    for (Handle item : fresh)
        FreeItem(item);
    failure.lamResults.reset();
}

// The evaluation is refused where the last run was not one of plain layers
// alone, or another laminate's.
TEST_F(LoadOnlyFailureTest, TheSetUpIsRefusedAfterARunOfMoreThanPlainLayers)
{
    CaptureRun(Cases[0]);
    ASSERT_FALSE(HasFatalFailure());
    SetItemIntVar(VRG_DLF, 1, GetCurrentItem(IT_GENERAL));
    SetCurrentItem(variablePart);
    MarkItemChanged(IT_LOADPART);
    FailureRun();
    // The arrays of the run before, the state's of this one.
    EXPECT_FALSE(CaptureLoadOnlyFailure(arrays, setUp)) << "a degraded pass";
    SetItemIntVar(VRG_DLF, 0, GetCurrentItem(IT_GENERAL));
    Build(HandLaminate{Cases[0].angles}, "Other");
    FailureRun();
    EXPECT_FALSE(CaptureLoadOnlyFailure(arrays, setUp)) << "another laminate's run";
    ASSERT_TRUE(CaptureLoadOnlyArrays(laminate, loading, 0.0, arrays));
    EXPECT_TRUE(CaptureLoadOnlyFailure(arrays, setUp));
}

} // namespace
