// The layer drop-off specification dialog, driven headless through its
// procedure after the analysis menu opened it: the laminates and loads it
// offers, the layer rows and their marks, the refused toggles, the checks of
// OK, the shipped report run into a result window, and Close.
#include "joint/joint.h"

#include "analysis/analysis.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "laminate/laminate_fixture.h"
#include "macro/macro.h"
#include "support/messages.h"
#include "support/scratch.h"

#include <cfloat>
#include <cstdio>
#include <string>

namespace {

// Soft in plane and 5 mm thick. This set has no room for the constants across the thickness, so
// SetUp stores those on the ply one by one.
constexpr PlyConstants Foam = {100e6, 100e6, 40e6, 0.25, 5e-3};

// Gives each test a store in which exactly one laminate, one load, one resin and one report suit
// the dialog, next to others that do not. The tests can therefore compare whole combo contents
// rather than search them.
class DropOffDialogTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        // The dialog's state outlives the dialog, as the reopening test shows, so marks and typed
        // values of an earlier test must go before this one opens it.
        ForgetLayerDropOffDlgState();
        MakePly("CFRP");
        Handle core = MakePly("FOAM", Foam);
        // With this type the dialog treats FOAM layers as core: it marks their rows with '*' and
        // refuses to drop them.
        SetItemIntVar(VRP_Physical, 1, core);
        // The first entry alone spells out its type. The element type of the list is deduced from
        // it, and the bare braces after it convert to that type.
        for (auto [var, value] : {std::pair{VRP_E_3, 200e6}, {VRP_G_23, 40e6}, {VRP_G_31, 40e6}, {VRP_nu_23, 0.3},
                                  {VRP_nu_13, 0.3}})
            SetItemDoubleVar(value, var, core);
        Handle adhesive = MakePly("ADH", {3e9, 3e9, 1.1e9, 0.35, 0.0002});
        SetItemIntVar(VRP_Physical, 5, adhesive);
        SetItemDoubleVar(0.35, VRP_nu_13, adhesive);
        // DBL_MAX is the store's "not set". OK therefore complains about the adhesive thickness
        // until a test types one into field 615.
        SetItemDoubleVar(DBL_MAX, VRP_t, adhesive); // its thickness is typed
        // Two core blocks, and a laminate an analysis made: neither is offered.
        MakeLaminate("two cores");
        // The CFRP ply in the middle is what makes two blocks. Foam layers that touch count as one
        // block, so the sandwich of the core test is offered.
        for (const char* ply : {"FOAM", "CFRP", "FOAM"})
            Layer(ply, 0.0);
        Handle made = MakeLaminate("made");
        Layer("CFRP", 0.0);
        SetItemIntVar(VRL_Role, 1, made);
        solid = MakeLaminate("solid");
        for (double theta : {0.0, 45.0, -45.0, 90.0, 90.0, -45.0, 45.0, 0.0})
            Layer("CFRP", theta);
        Finish(solid);
        tension = MakeLoading("tension", LOAD_FORCEM, {{VRD_f1, 1e5}});
        // Differs from "tension" by its nonzero f3, and the next loading by its type alone.
        // Neither may appear in the load combo.
        MakeLoading("shear", LOAD_FORCEM, {{VRD_f1, 1e5}, {VRD_f3, 1e4}});
        MakeLoading("in-plane only", LOAD_FORCE0, {{VRD_f1, 1e5}});
        SetCurrentItem(solid);
        RegisterJointDialogs();
        MacroRegistry.clear();
        // The registry holds just the shipped report, so the report combo has one row. The entry
        // must be in place before the headers are loaded, since that call works on the registry.
        MacroRegistry.push_back(MacroFileEntry{0, -1, std::string(KORVAN_BIN_DIR) + "/macros/layerdropoff.kmf", {}, {}});
        LoadMacroHeaders(1);
    }

    // A test may stop at a failed ASSERT with the dialog still open. It is closed first, while the
    // laminates and loads it lists still exist, and the base fixture is torn down last.
    void TearDown() override
    {
        if (LayerDropOffDialog() != nullptr)
            AppDispatchMessage(AnyWidget(LayerDropOffDialog()), MSG_CLOSE, 0);
        AnalysisSpecDialogClosed();
        FreeMacroRegistry();
        // The selection is global and would carry handles of this test's items into the next test.
        for (Array** list : {&AnalysisSelection.laminates, &AnalysisSelection.loadings, &AnalysisSelection.values})
            DeleteArray(list);
        ForgetLayerDropOffDlgState();
        LaminateTest::TearDown();
    }

    // The lay-up finished as the laminate editor leaves it: ply codes and stack.
    static void Finish(Handle laminate)
    {
        // The calls below take no laminate argument and work on the current one, so this has to
        // come first.
        SetCurrentItem(laminate);
        LamRebuildPlyRefs();
        AssignPlyCodes(95);
        RebuildLaminateLayers(1, 0);
    }

    // Stores each value under its variable in a single variable load part. Components that are not
    // listed stay as the store created them.
    static Handle MakeLoading(const char* name, int type, std::initializer_list<std::pair<int, double>> values)
    {
        Handle loading = CreateStoreItem(IT_LOADING);
        SetItemStringVar(VRD_Name, loading, name);
        SetItemIntVar(VRD_Type, type, loading);
        // Nothing here links the part to its loading explicitly, so it is created directly after
        // it.
        Handle part = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, LOAD_PART_VARIABLE, part);
        for (const auto& [var, value] : values)
            SetItemDoubleVar(value, var, part);
        return loading;
    }

    // Walks the analysis menu entries of the laminate class until the one without a name that ends
    // them. It returns the index the entry reports, not the loop counter, because that index is
    // what Open passes on; -1 means the name was not found.
    static int Row(const char* name)
    {
        for (int n = 0;; ++n) {
            int index = 0;
            const AnalysisMenuId entry = GetMenuIdEntry(IT_LAMINATE, n, &index);
            if (entry.name == nullptr)
                return -1;
            if (std::string(entry.name) == name)
                return index;
        }
    }

    // Goes through the menu's own entry point instead of creating the dialog directly. The result
    // is null if the dialog did not open, so callers assert on it before use.
    kvDialog* Open()
    {
        OpenAnalysisSpecDialog(IT_LAMINATE, nullptr, Row("layerdropoff"));
        return LayerDropOffDialog();
    }

    static std::vector<std::string> ComboRows(kvDialog* dialog, int id)
    {
        // A row's text can be read here only by selecting the row, so each is selected in turn. No
        // picked event is sent, so the dialog does not react as it would to a user's choice.
        kvWidget* combo = AppGetControl(dialog, id);
        std::vector<std::string> rows;
        const int current = AppCombo_GetIndex(combo);
        for (int n = 0; n < AppCombo_Count(combo); ++n) {
            AppCombo_SetIndex(combo, n);
            rows.push_back(AppCombo_GetText(combo).value_or(""));
        }
        // Put back so that reading the rows leaves the selection as it was found.
        AppCombo_SetIndex(combo, current);
        return rows;
    }

    // Column 0 of a row holds its mark: '>' for dropped, '*' for core and a blank for a kept
    // layer. The tests read it with [0].
    static std::vector<std::string> LayerRows(kvDialog* dialog)
    {
        return DlgGetListStrings(AppGetControl(dialog, 147));
    }

    // Selects the rows and presses Drop/Insert; returns the messages.
    static std::vector<std::string> Toggle(kvDialog* dialog, std::initializer_list<int> rows)
    {
        // Selecting adds to what is already selected. This relies on the button's handler clearing
        // the list, after a refusal too; otherwise row 7, refused in one call, would also spoil
        // the next.
        for (int row : rows)
            AppListBox_Select(row, AppGetControl(dialog, 147));
        MessageRecorder messages;
        AppDispatchMessage(AnyWidget(dialog), 618, EV_CLICKED);
        return messages.Lines();
    }

    // Types the value (SI) into the field in its display unit and leaves it.
    static void Type(kvDialog* dialog, int id, double value, int quantity)
    {
        char text[64];
        // Twelve digits are enough for short values such as 0.003 to return to the same double
        // after both unit conversions, which the exact comparisons in the tests need.
        std::snprintf(text, sizeof text, "%.12g", ConvertToUnit(quantity, value));
        AppEdit_SetText(text, AppGetControl(dialog, id));
        // Setting the text alone does not tell the dialog that the field was left; the focus-out
        // event does.
        AppDispatchMessage(AnyWidget(dialog), id, EV_EDIT_FOCUS_OUT);
    }

    // The recorder lives just for the press, so the lines returned belong to this OK and not to
    // earlier steps.
    static std::vector<std::string> PressOk(kvDialog* dialog)
    {
        MessageRecorder messages;
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
        return messages.Lines();
    }

    static bool Enabled(kvDialog* dialog, int id) { return AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, id))); }

    // SetUp creates no drop-off item, so the one found here was made by the dialog.
    static Handle DropOffItem() { return GetNthItem(0, IT_LDROPOFF); }

    Handle solid = nullptr;
    Handle tension = nullptr;
};

using Lines = std::vector<std::string>;

// The controls expected to be off serve the second and third resin layer, the transition length
// and the choice of base. Combo 612 and field 615 belong to the first resin layer, which a surface
// drop needs as well, so they are not in that list.
TEST_F(DropOffDialogTest, TheMenuOpensItWithTheLaminatesAndLoadsItCanTake)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), "Laminate layer drop-off - Analysis specification");
    EXPECT_EQ(ComboRows(dialog, 206), Lines{"solid"});
    EXPECT_EQ(ComboRows(dialog, 214), Lines{"tension"});
    EXPECT_EQ(ComboRows(dialog, 612), Lines{"ADH"});
    EXPECT_EQ(ComboRows(dialog, 1137), Lines{"Layer drop-off analysis"});
    // One row per layer: the angle ends in column 3, the ply code in column 5.
    EXPECT_EQ(LayerRows(dialog), (Lines{"   0 a  ", "  45 a  ", " -45 a  ", "  90 a  ", "  90 a  ", " -45 a  ",
                                        "  45 a  ", "   0 a  "}));
    EXPECT_NE(DropOffItem(), nullptr);
    // Nothing is dropped yet: the embedded drop's controls are off.
    for (int id : {613, 614, 616, 617, 523, 107, 108})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    // OK is on although nothing is dropped yet. The missing drop is reported when OK is pressed,
    // while a missing report or resin turns the button off.
    EXPECT_TRUE(Enabled(dialog, DLG_OK));
    EXPECT_EQ(OpenAnalysisSpecClass(), IT_LAMINATE);
}

// The steps build on each other. Layer 2 is dropped first, the refused toggles must leave that
// mark alone, and adding layers 1 and 0 then extends the run to 0..2, which reaches the top
// surface.
TEST_F(DropOffDialogTest, ToggledLayersAreMarkedAndRefusedTogglesChangeNothing)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Toggle(dialog, {}), Lines{"Select layer(s) first"});
    EXPECT_EQ(Toggle(dialog, {7}), Lines{"Laminate bottom layer may not be dropped"});
    EXPECT_TRUE(Toggle(dialog, {2}).empty());
    EXPECT_EQ(LayerRows(dialog).at(2), ">-45 a  ");
    // An accepted toggle also clears the selection, so the next one starts from nothing.
    EXPECT_TRUE(AppListBox_GetSelectedRows(AppGetControl(dialog, 147)).empty());
    // The item follows the marks: an embedded drop of layer 2.
    EXPECT_EQ(GetItemIntVar(DropOffItem(), VRLO_FirstDropped), 2);
    EXPECT_EQ(GetItemIntVar(DropOffItem(), VRLO_Embedded), 1);
    EXPECT_TRUE(Enabled(dialog, 523));
    // A second run of dropped layers is refused, and so is a selection holding
    // one: the earlier row of that selection is not changed either.
    EXPECT_EQ(Toggle(dialog, {4}), Lines{"Illegal selection"});
    // Layer 3 alone would extend the run to 2..3, but layer 5 would start a second one. The whole
    // selection is tested before a mark is written.
    EXPECT_EQ(Toggle(dialog, {3, 5}), Lines{"Illegal selection"});
    EXPECT_EQ(LayerRows(dialog).at(3), "  90 a  ");
    EXPECT_EQ(LayerRows(dialog).at(4), "  90 a  ");
    // Toggling the top layer too makes it a surface drop with its base at the
    // bottom.
    EXPECT_TRUE(Toggle(dialog, {1, 0}).empty());
    EXPECT_EQ(LayerRows(dialog).at(0)[0], '>');
    EXPECT_EQ(GetItemIntVar(DropOffItem(), VRLO_Embedded), 0);
    // Button 108 is the bottom base and 107 the top one. With the top layer dropped, the base can
    // only be the bottom, so the other choice is switched off.
    EXPECT_TRUE(DlgIsChecked(dialog, 108));
    EXPECT_FALSE(Enabled(dialog, 107));
}

// Rows 0 to 2 are the upper face, 3 and 4 the core, 5 to 7 the lower face. Rows 2 and 5 touch the
// core and are refused; row 6 has a kept layer on both sides and is accepted.
TEST_F(DropOffDialogTest, CoreLayersAreMarkedAndCannotBeDropped)
{
    MakeLaminate("sandwich");
    for (double theta : {0.0, 90.0, 0.0})
        Layer("CFRP", theta);
    Layer("FOAM", 0.0);
    Layer("FOAM", 0.0);
    for (double theta : {0.0, 90.0, 0.0})
        Layer("CFRP", theta);
    // MakeLaminate has left the new laminate current, which is also why the dialog opens on it and
    // not on "solid".
    Finish(GetCurrentItem(IT_LAMINATE));
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ComboRows(dialog, 206), (Lines{"solid", "sandwich"}));
    EXPECT_EQ(AppCombo_GetIndex(AppGetControl(dialog, 206)), 1); // the current laminate
    EXPECT_EQ(LayerRows(dialog).at(3)[0], '*');
    EXPECT_EQ(LayerRows(dialog).at(4)[0], '*');
    EXPECT_EQ(Toggle(dialog, {3}), Lines{"Cannot drop core layers"});
    EXPECT_EQ(Toggle(dialog, {2}), Lines{"Illegal selection"});
    EXPECT_EQ(Toggle(dialog, {5}), Lines{"Illegal selection"});
    EXPECT_TRUE(Toggle(dialog, {6}).empty());
    // A drop in the lower face: its base is forced to the top.
    EXPECT_TRUE(DlgIsChecked(dialog, 107));
    EXPECT_FALSE(Enabled(dialog, 107));
    // The core lies above layer 6, so it comes before the drop when counting from the top.
    EXPECT_EQ(GetItemIntVar(DropOffItem(), VRLO_CoreBeforeDrop), 1);
    EXPECT_EQ(GetItemIntVar(DropOffItem(), VRLO_OrigLamType), 1);
    // Changing the laminate starts its marks afresh.
    AppCombo_SetIndex(AppGetControl(dialog, 206), 0);
    AppDispatchMessage(AnyWidget(dialog), 206, EV_COMBO_PICKED);
    EXPECT_EQ(LayerRows(dialog).size(), 8u);
    // Row 6 was dropped in the sandwich. A mark kept by row number would show up here.
    EXPECT_EQ(LayerRows(dialog).at(6)[0], ' ');
    ASSERT_NE(AnalysisSelection.laminates, nullptr);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.laminates, 0), solid);
}

// Each press is expected to report a single problem, so the test mends them in the order in which
// OK checks them: the drop, the resin thickness, its minimum, then the transition length.
TEST_F(DropOffDialogTest, OkChecksTheThicknessesAndTheTransitionLength)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(PressOk(dialog), Lines{"Drop-off must be specified"});
    ASSERT_TRUE(Toggle(dialog, {3, 4}).empty());
    EXPECT_EQ(PressOk(dialog), Lines{"Thickness must be specified for adhesive layer"});
    // This is 0.0005 mm, half the least thickness allowed.
    Type(dialog, 615, 0.0000005, QC_THICKNESS);
    EXPECT_EQ(PressOk(dialog), Lines{"The minimum adhesive layer thickness is 0.001 mm"});
    Type(dialog, 615, 0.0002, QC_THICKNESS);
    Type(dialog, 616, 0.0002, QC_THICKNESS);
    Type(dialog, 617, 0.0002, QC_THICKNESS);
    EXPECT_EQ(PressOk(dialog), Lines{"Transition length must be specified"});
    // Eight plies of 0.125 mm give h = 1 mm, so the limit is 5 mm: 5.005 mm is refused and 5 mm
    // itself passes.
    const double h = GetItemDoubleVar(VRL_h, solid);
    Type(dialog, 523, 5.0 * h * 1.001, QC_LENGTH);
    EXPECT_EQ(PressOk(dialog), Lines{"Transition length must be < 5h"});
    // The refused presses stopped before the analysis and left no result behind.
    EXPECT_TRUE(GetItemsOfType(IT_DROPRES).empty());
    // 5h passes; a thick resin layer is a note and the report runs.
    Type(dialog, 523, 5.0 * h, QC_LENGTH);
    // 3 mm of resin on a 1 mm laminate draws a note but does not stop the run.
    Type(dialog, 615, 0.003, QC_THICKNESS);
    const Lines lines = PressOk(dialog);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Note: Adhesive/resin layer is relatively thick for the analysis");
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("RUNTIME"), std::string::npos) << line; // the report ran
    // One result for the one press that got through.
    EXPECT_EQ(GetItemsOfType(IT_DROPRES).size(), 1u);
    EXPECT_EQ(GetItemDoubleVar(VRLO_t_a1, DropOffItem()), 0.003);
    EXPECT_EQ(LayerDropOffDialog(), dialog);
}

// Just the first resin thickness is typed here. An embedded drop would be refused for its missing
// transition length, but OK on a surface drop must run without a message.
TEST_F(DropOffDialogTest, ASurfaceDropNeedsOneResinLayerAndCloseChangesNothingStored)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Toggle(dialog, {0}).empty());
    Type(dialog, 615, 0.0001, QC_THICKNESS);
    // The report goes to a file here, as a batch run sends it.
    ScratchFolder folder;
    // This is a global, so it is cleared straight after OK; a report run later would otherwise go
    // to the same file.
    ForcedMacroOutputFile = folder / "report.txt";
    const Lines lines = PressOk(dialog);
    ForcedMacroOutputFile.clear();
    EXPECT_EQ(lines, Lines{}) << LayerDropOffLastRunError();
    ASSERT_EQ(GetItemsOfType(IT_DROPRES).size(), 1u);
    const std::string report = ReadWholeFile(folder / "report.txt");
    EXPECT_NE(report.find("Layer drop-off in laminate solid"), std::string::npos) << report;
    EXPECT_NE(report.find("at a surface of the laminate"), std::string::npos) << report;
    EXPECT_EQ(report.find("RUNTIME ERROR"), std::string::npos) << report;
    Handle item = DropOffItem();
    EXPECT_EQ(GetItemDoubleVar(VRLO_t_a2, item), DBL_MAX);
    // Typed but not left, then Close: the item keeps what was built.
    AppEdit_SetText("0.5", AppGetControl(dialog, 615));
    // Control 149 is the Close button. The field was changed without a focus-out event, so 0.5
    // must not reach the item.
    AppDispatchMessage(AnyWidget(dialog), 149, EV_CLICKED);
    EXPECT_EQ(LayerDropOffDialog(), nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRLO_t_a1, item), 0.0001);
    EXPECT_EQ(GetItemsOfType(IT_DROPRES).size(), 1u);
    EXPECT_EQ(OpenAnalysisSpecClass(), 0);
}

// OK is never pressed, so what comes back was remembered by the dialog itself when it closed, not
// by a run.
TEST_F(DropOffDialogTest, ReopenedOnTheSameLaminateItRestoresTheDrop)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Toggle(dialog, {3, 4}).empty());
    for (int id : {615, 616, 617})
        Type(dialog, id, 0.0002, QC_THICKNESS);
    Type(dialog, 523, 0.002, QC_LENGTH);
    AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
    ASSERT_EQ(LayerDropOffDialog(), nullptr);
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(LayerRows(dialog).at(3)[0], '>');
    EXPECT_EQ(LayerRows(dialog).at(4)[0], '>');
    // The silent mode reads the field without raising a message.
    EXPECT_EQ(DlgGetEditDouble(dialog, 523, QC_LENGTH, FieldReport::Silent), 0.002);
    EXPECT_EQ(DlgGetEditDouble(dialog, 617, QC_THICKNESS, FieldReport::Silent), 0.0002);
}

// Takes away first the report and then the resin, with a fresh dialog for each, since the combos
// are filled on opening.
TEST_F(DropOffDialogTest, WithoutAReportMacroOrAResinOkIsOff)
{
    MacroRegistry.clear();
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ComboRows(dialog, 1137), Lines{"No applicable macros"});
    EXPECT_FALSE(Enabled(dialog, DLG_OK));
    AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);

    DeleteStoreItem(FindItemByName("ADH", VRP_Name, IT_PLY));
    // The message about missing resins comes while the dialog opens, so recording has to start
    // before Open.
    MessageRecorder messages;
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(messages.Lines(), Lines{"No adhesive plies or matrix materials in the active case."});
    EXPECT_FALSE(Enabled(dialog, 612));
    EXPECT_FALSE(Enabled(dialog, DLG_OK));
}

} // namespace
