// Tests of the notched laminate specification dialog, driven headless through
// its procedure: opened from the analysis menu by its registered opener, the
// loads it offers, the ellipse that is a circle, the limits of the
// characteristic distance, the normalised load ratio, the ratio kinds, a run
// of its report, and Close.
#include "laminate/maxstress_fixture.h"

#include "analysis/analysis.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "special/notcheddlg_internal.h"
#include "support/messages.h"

#include <cstdio>
#include <string>

namespace {

class NotchedDialogTest : public LaminateTest {
protected:
    // Order matters here: the spec state and selections are set first, and the opener is
    // registered last, so a test body can go straight to Open().
    void SetUp() override
    {
        // The base fixture has to be ready first, because the lines below read the current
        // IT_GENERAL item and create store items.
        LaminateTest::SetUp();
        // The spec state lives outside the fixture and would carry one test's entries into the
        // next, so it is overwritten with a fresh one.
        NotchedSpec() = NotchedSpecState();
        options = GetCurrentItem(IT_GENERAL);
        Handle ply = MakePly("CE");
        GiveMaxStressStrengths(ply, options);
        laminate = MakeLaminate("L");
        for (double angle : {0.0, 90.0, 90.0, 0.0})
            Layer("CE", angle);
        RebuildLaminateLayers(1, 0);
        // Of these three loadings the dialog is expected to offer just the first. The second holds
        // a moment, and the third has the same f1 plus a VRD_tt value of 80.
        inPlane = MakeLoading("in-plane", {{VRD_f1, 1000.0}});
        MakeLoading("moment", {{VRD_m1, 5.0}});
        MakeLoading("warm", {{VRD_f1, 1000.0}, {VRD_tt, 80.0}});
        // Both selections are made explicitly so that the current items don't depend on the order
        // of creation above.
        SetCurrentItem(inPlane);
        SetCurrentItem(laminate);
        RegisterSpecialAnalysisDialogs();
    }

    void TearDown() override
    {
        // A test may end with the dialog open or already closed. In the second case the pointer is
        // null and no message is sent.
        if (NotchedSpecDialog() != nullptr)
            AppDispatchMessage(AnyWidget(NotchedSpecDialog()), MSG_CLOSE, 0);
        AnalysisSpecDialogClosed();
        // These lists are global, so what a run selected would otherwise stay behind for the next
        // test.
        for (Array** list : {&AnalysisSelection.laminates, &AnalysisSelection.loadings, &AnalysisSelection.values})
            DeleteArray(list);
        LaminateTest::TearDown();
    }

    // Builds a loading with one variable part. The six force and moment components are zeroed
    // before the given pairs are written; the other order would wipe them. With {VRD_f1, 1000.0}
    // the part ends with f1 = 1000 and the other five at 0.
    static Handle MakeLoading(const char* name, std::initializer_list<std::pair<int, double>> values)
    {
        Handle loading = CreateStoreItem(IT_LOADING);
        SetItemStringVar(VRD_Name, loading, name);
        SetItemIntVar(VRD_Type, LOAD_FORCE0, loading);
        Handle part = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, LOAD_PART_VARIABLE, part);
        for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3})
            SetItemDoubleVar(0.0, var, part);
        for (const auto& [var, value] : values)
            SetItemDoubleVar(value, var, part);
        return loading;
    }

    // Walks the menu entries until one has a null name, which ends the list and gives -1.
    static int Row(const char* name)
    {
        for (int n = 0;; ++n) {
            int index = 0;
            const AnalysisMenuId entry = GetMenuIdEntry(IT_LAMINATE, n, &index);
            if (entry.name == nullptr)
                return -1;
            // The result is the index that GetMenuIdEntry filled in, not the loop counter n.
            if (std::string(entry.name) == name)
                return index;
        }
    }

    // Goes through the menu opener rather than creating the dialog directly. The returned pointer
    // is null if nothing opened, so callers assert on it before use.
    kvDialog* Open()
    {
        OpenAnalysisSpecDialog(IT_LAMINATE, nullptr, Row("lamnotched"));
        return NotchedSpecDialog();
    }

    // Types the value (SI) into the field in its display unit and leaves it.
    static void Type(kvDialog* dialog, int id, double value, int quantity = QC_LENGTH)
    {
        char text[64];
        // Twelve significant digits keep the text close enough to the SI value for the comparisons
        // after it is converted back. QC_PLAIN skips the conversion, as the load ratios have no
        // unit.
        std::snprintf(text, sizeof text, "%.12g", quantity == QC_PLAIN ? value : ConvertToUnit(quantity, value));
        AppEdit_SetText(text, AppGetControl(dialog, id));
        // The dialog takes the text over when the field is left, so setting the text without this
        // event leaves the entry pending. The Close test relies on that difference.
        AppDispatchMessage(AnyWidget(dialog), id, EV_EDIT_FOCUS_OUT);
    }

    static void Click(kvDialog* dialog, int id) { AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED); }

    Handle options = nullptr;
    Handle laminate = nullptr;
    Handle inPlane = nullptr;
};

TEST_F(NotchedDialogTest, TheMenuOpensItWithTheLoadsTheAnalysisCanTake)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), "Notched laminate - analysis specification");
    kvWidget* loads = AppGetControl(dialog, 713);
    ASSERT_EQ(AppCombo_Count(loads), 1);
    EXPECT_EQ(AppCombo_GetText(loads), "in-plane");
    EXPECT_EQ(AppCombo_GetText(AppGetControl(dialog, 712)), "L");
    // A ratio is the first load mode; "Load" chooses the loading.
    EXPECT_TRUE(DlgIsChecked(dialog, 706));
    Click(dialog, 552);
    // Load type 0 stands for a chosen loading; the ratio kinds store 3 and 4, as the ratio test
    // shows.
    EXPECT_EQ(GetItemIntVar(options, VRG_ntc_loadtype), 0);
    EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, 707))));
    // A second opening is refused while it is open.
    MessageRecorder messages;
    OpenAnalysisSpecDialog(IT_LAMINATE, nullptr, Row("lamnotched"));
    EXPECT_EQ(messages.Lines().size(), 1u);
}

TEST_F(NotchedDialogTest, AnEllipseWithEqualAxesRunsAsACircleAndTheDistanceIsBoundedByTheRadius)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Click(dialog, 718);
    Type(dialog, 716, 0.005);
    Type(dialog, 717, 0.005);
    Type(dialog, 742, 0.030);
    // The distance is also stored relative to the laminate thickness: d2 is the typed 0.030
    // divided by VRL_h.
    EXPECT_NEAR(GetItemDoubleVar(VRG_ntc_d2, options), 0.030 / GetItemDoubleVar(VRL_h, laminate), 1e-9);
    {
        // With r = 0.005 the limit is 5 * 0.005 = 0.025, so 0.030 is refused. The inner block ends
        // this recorder before another one is made for the second run.
        MessageRecorder messages;
        Click(dialog, DLG_OK);
        ASSERT_EQ(messages.Lines().size(), 1u);
        EXPECT_EQ(messages.Lines()[0], "d_0 must be >= 0 and <= 5*r");
    }
    // The ellipse has become the circle it is.
    EXPECT_TRUE(DlgIsChecked(dialog, 719));
    EXPECT_FALSE(DlgIsChecked(dialog, 718));
    // Exactly 5 * r: the upper limit is inclusive, so this value has to pass.
    Type(dialog, 742, 0.025);
    MessageRecorder messages;
    Click(dialog, DLG_OK);
    // Other messages from the run are tolerated; the check is just that no limit is reported as
    // broken.
    for (const std::string& line : messages.Lines())
        EXPECT_EQ(line.find("must be"), std::string::npos) << line;
    EXPECT_EQ(GetItemIntVar(options, VRG_ntc_shape), 0);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRG_ntc_r, options), 0.005);
    // The run left the angle list of the report: -90 to 90 in steps of 5.
    ASSERT_NE(MacroCoordinateLists[0], nullptr);
    // From -90 to 90 in steps of 5 gives 180 / 5 + 1 = 37 angles, so the last one sits at index
    // 36.
    EXPECT_EQ(MacroCoordinateLists[0]->count, 37);
    EXPECT_EQ(GetDoubleArrayElem(MacroCoordinateLists[0], 36), 90.0);
    EXPECT_EQ(GetItemDoubleVar(VRG_ntc_d0, options), 0.025);
}

TEST_F(NotchedDialogTest, RatiosAreNormalisedByTheirLargestComponentAndKeptPerKind)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Type(dialog, 715, 0.005);
    Type(dialog, 707, 0.5, QC_PLAIN);
    Type(dialog, 708, 0.25, QC_PLAIN);
    Type(dialog, 720, -0.5, QC_PLAIN);
    EXPECT_EQ(GetItemIntVar(options, VRG_ntc_loadtype), 3);
    // The typed 0.5, 0.25 and -0.5 are divided by the largest, 0.5, which gives 1, 0.5 and -1.
    EXPECT_EQ(GetItemDoubleVar(VRG_ntc_load_x, options), 1.0);
    EXPECT_EQ(GetItemDoubleVar(VRG_ntc_load_y, options), 0.5);
    EXPECT_EQ(GetItemDoubleVar(VRG_ntc_load_xy, options), -1.0);
    // A largest component of 0 leaves them as they are.
    Type(dialog, 707, 0.0, QC_PLAIN);
    Type(dialog, 708, -0.5, QC_PLAIN);
    Type(dialog, 720, 0.0, QC_PLAIN);
    // Largest is meant with its sign: of 0, -0.5 and 0 it is 0, so no division takes place.
    // Scaling by magnitude would have turned -0.5 into -1.
    EXPECT_EQ(GetItemDoubleVar(VRG_ntc_load_y, options), -0.5);
    // The strain kind has its own ratio; the stress ratio comes back.
    Type(dialog, 708, 0.3, QC_PLAIN);
    AppCombo_SetIndex(AppGetControl(dialog, 714), 1);
    // The pick event is sent separately so that the dialog reacts to the new index and switches
    // the ratio kind.
    AppDispatchMessage(AnyWidget(dialog), 714, EV_COMBO_PICKED);
    EXPECT_EQ(GetItemIntVar(options, VRG_ntc_loadtype), 4);
    EXPECT_EQ(AppGetText(AppGetControl(dialog, 183)), "eps°_x");
    // The stress x component was just set to 0, so a 1 here can't be a leftover from the stress
    // ratio.
    EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 707)), "1");
    AppCombo_SetIndex(AppGetControl(dialog, 714), 0);
    AppDispatchMessage(AnyWidget(dialog), 714, EV_COMBO_PICKED);
    // The 0.3 typed before the switch was the largest of 0, 0.3 and 0, so it was stored as 0.3 /
    // 0.3 = 1.
    EXPECT_EQ(GetItemDoubleVar(VRG_ntc_load_y, options), 1.0);
    EXPECT_EQ(AppGetText(AppGetControl(dialog, 183)), "sig°_x");
}

TEST_F(NotchedDialogTest, BadNotchesAreRefusedWithTheFocusOnTheField)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Click(dialog, 718);
    Type(dialog, 716, 0.010);
    // 0.010 / 0.00005 = 200, twice the largest axis ratio allowed.
    Type(dialog, 717, 0.00005);
    MessageRecorder messages;
    Click(dialog, DLG_OK);
    ASSERT_EQ(messages.Lines().size(), 1u);
    EXPECT_EQ(messages.Lines()[0], "a/b must be between 1/100 and 100");
    EXPECT_EQ(AppGetFocusControl(dialog), AppGetControl(dialog, 717));
    // The refusal comes before any result item is created.
    EXPECT_TRUE(GetItemsOfType(IT_NTCRES).empty());
}

TEST_F(NotchedDialogTest, CloseChangesNothingStored)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Type(dialog, 715, 0.004);
    const double r = GetItemDoubleVar(VRG_ntc_r, options);
    const int type = GetItemIntVar(options, VRG_ntc_loadtype);
    Type(dialog, 715, 0.006);
    AppEdit_SetText("7", AppGetControl(dialog, 715)); // typed, not left
    // The store is set back to 0.004 behind the dialog's back, while 0.006 was the last value left
    // in the field and 7 is still pending. If Close wrote either of them, the comparison below
    // would fail.
    SetItemDoubleVar(r, VRG_ntc_r, options);
    Click(dialog, 149);
    EXPECT_EQ(NotchedSpecDialog(), nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRG_ntc_r, options), r);
    EXPECT_EQ(GetItemIntVar(options, VRG_ntc_loadtype), type);
    // Closing must also release the specification slot, or a later opening would be refused.
    EXPECT_EQ(OpenAnalysisSpecClass(), 0);
}

} // namespace
