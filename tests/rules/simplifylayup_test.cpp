// The shipped rules of the layer-list simplification: a lay-up written as
// single layers becomes a grouped one that expands to the same stack, layer
// by layer; the simplification page shows both texts and its Cancel puts the
// lay-up back.
#include "laminate/laminate_fixture.h"
#include "rules/script_support.h"

#include "editors/editors.h"
#include "gui/app.h"

#include <tuple>

namespace {

using LayerKey = std::tuple<std::string, double, double>;

// Fixture for lay-ups built from the two plies CE and GL. The rule folder is set before any tool
// runs, and the hook and folder list, which outlive a test, are cleared before the base class
// tears down.
class SimplifyLayupTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        TestFolders() = {KORVAN_TEST_DATA_DIR "/../../data/rules"};
        RegisterEditorTemplates();
        MakePly("CE");
        MakePly("GL");
    }
    void TearDown() override
    {
        // The hook installed by the page test captures that test's locals by reference, so it must
        // not survive into another test.
        AppHooks.dialogShown = nullptr;
        TestFolders().clear();
        LaminateTest::TearDown();
    }

    // A new current laminate of single layers (ply, angle), finished.
    static Handle Single(const std::vector<std::pair<const char*, double>>& layers)
    {
        Handle laminate = MakeLaminate("L");
        for (const auto& [ply, angle] : layers)
            Layer(ply, angle);
        NewItemWithValues(nullptr, MOD_STOP, 0, 0.0, 0.0);
        return laminate;
    }

    // Describes each expanded layer by ply name, thickness and angle. These are copied values, so
    // stacks taken before and after a rewrite can be compared even if the layer items differ.
    static std::vector<LayerKey> StackOf(Handle laminate)
    {
        std::vector<LayerKey> keys;
        for (Handle layer : Stack(laminate))
            keys.emplace_back(GetItemStringVar(VRY_LPly, layer), GetItemDoubleVar(VRY_Lt, layer),
                              GetItemDoubleVar(VRY_Ltheta, layer));
        return keys;
    }

    // Joins the modifier of each formal layer in child order into one string, so a grouping can be
    // compared as text.
    static std::string Modifiers(Handle laminate)
    {
        std::string text;
        for (Handle formal : ChildrenOf(laminate, IT_FLAYER))
            text += std::to_string(GetItemIntVar(formal, VRY_FModifier));
        return text;
    }
};

TEST_F(SimplifyLayupTest, SingleLayersBecomeGroupsWithTheSameStack)
{
    struct Case {
        std::vector<std::pair<const char*, double>> layers;
        const char* modifiers; // 0 start, 2 layer, 4 symmetric, 5 odd symmetric, 6 multiplied
    };
    // In the first case two starts open nested groups, 0/90 is mirrored to four layers by the 4,
    // and the 6 repeats that to eight. In the second the 5 mirrors 0/45 without doubling the
    // middle layer, giving three. The last has no repeat or symmetry, so it stays three plain
    // layers.
    const Case cases[] = {
        {{{"CE", 0}, {"CE", 90}, {"CE", 90}, {"CE", 0}, {"CE", 0}, {"CE", 90}, {"CE", 90}, {"CE", 0}}, "002246"},
        {{{"CE", 0}, {"GL", 45}, {"CE", 0}}, "0225"},
        {{{"CE", 45}, {"CE", -45}, {"CE", 45}, {"CE", -45}}, "0226"},
        {{{"CE", 0}, {"GL", 0}, {"CE", 45}}, "222"},
    };
    for (const Case& c : cases) {
        Handle laminate = Single(c.layers);
        const std::vector<LayerKey> before = StackOf(laminate);
        // Confirms the input expanded one to one before its stack serves as the reference.
        ASSERT_EQ(before.size(), c.layers.size());
        EXPECT_GT(RunSimplifyLayerListTool(), 0);
        laminate = GetCurrentItem(IT_LAMINATE);
        EXPECT_EQ(Modifiers(laminate), c.modifiers) << GetItemStringVar(VRL_LaminateCode, laminate);
        EXPECT_EQ(StackOf(laminate), before) << GetItemStringVar(VRL_LaminateCode, laminate);
    }
}

TEST_F(SimplifyLayupTest, ThePageShowsBothTextsAndItsCancelPutsTheLayupBack)
{
    Handle laminate = Single({{"CE", 0}, {"CE", 90}, {"CE", 90}, {"CE", 0}, {"CE", 0}, {"CE", 90}, {"CE", 90}, {"CE", 0}});
    const std::string written = GetItemStringVar(VRL_LaminateCode, laminate);
    std::string before, after;
    // Runs once the page is shown: both texts are read first, then Cancel is dispatched to end the
    // dialog.
    AppHooks.dialogShown = [&](kvDialog* dialog) {
        before = AppGetText(AppGetControl(dialog, 181));
        after = AppGetText(AppGetControl(dialog, 184));
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    };
    EXPECT_EQ(AppRunDialog(nullptr, "SIMPLIFYDLG", SimplifyDlgProc, 0), DLG_CANCEL);
    EXPECT_EQ(before, written);
    EXPECT_EQ(after, "((0a/90a)S)2");
    laminate = GetCurrentItem(IT_LAMINATE);
    // Eight plain layers again, with no start or group marks left.
    EXPECT_EQ(Modifiers(laminate), "22222222");
    EXPECT_STREQ(GetItemStringVar(VRL_LaminateCode, laminate), written.c_str());
}

} // namespace
