// Tests of the lay-up editor LAYUPDLG, driven headlessly through its
// procedure: adding layers where the selection says, angles checked and
// refused with a message, groups made, changed, expanded and dissolved, the
// clipboard, p-layers, and OK and Cancel with what they leave behind.
#include "laminate/laminate_fixture.h"

#include "editors/editor_driver.h"
#include "editors/editors.h"
#include "gui/gui.h"
#include "support/messages.h"

#include <algorithm>

namespace {

using namespace editor_driver;

// An unscoped enum based on int, so the names pass straight to helpers that take a control id. Ids
// used in one or two places stand as numbers in the tests.
enum : int { AngleField = 136, LayerList = 146, Add = 137, Cut = 138, Copy = 139, Paste = 140, Expand = 219,
             SymmEven = 141, SymmOdd = 142, PLayer = 651, Multiply = 145, Multiplier = 144 };

// Each test starts with the plies CE and GL and a laminate that has no layers yet. The settings
// and hooks touched here are global to the program, so TearDown has to put them back for the next
// test.
class LayupDialogTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        RegisterMainWindowTemplates();
        // The keyword directory is a global setting; the old value is kept so that TearDown can
        // restore it.
        savedBank_ = AppSettings.DataBankDir;
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
        MakePly("CE");
        MakePly("GL");
        laminate = MakeLaminate("New");
    }
    void TearDown() override
    {
        // The hook is global as well. Cleared here, it cannot call a driver of this test when a
        // later test shows a dialog.
        AppHooks.dialogShown = nullptr;
        AppSettings.DataBankDir = savedBank_;
        // Unit choices are shared too: with micrometres left over from the units test, a ply
        // thickness would read 125 where the first test expects 0.125. The base fixture is torn
        // down last, after everything set up on top of it.
        ResetUnitCategories();
        LaminateTest::TearDown();
    }

    // LAYUPDLG on the current laminate; the driver runs once the editor has
    // selected its first rows.
    static int Run(Driver driver)
    {
        // The editor posts the selection of its first rows to itself, so the queue is emptied
        // before the driver looks at the dialog. Tests that hand RunEditor their own driver map
        // bypass this wrapper and have to deliver the messages themselves.
        return RunEditor("LAYUPDLG", LayupDlgProc, 0, {{"LAYUPDLG", [driver](kvDialog* dialog) {
                                                            AppDeliverPostedMessages();
                                                            driver(dialog);
                                                        }}});
    }

    // Selects exactly these rows of the lay-up list.
    static void Select(kvDialog* dialog, std::initializer_list<int> rows)
    {
        // Refilling the list drops the earlier selection, since selecting a row adds to what is
        // already selected. With an empty row list this leaves nothing selected, which the tests
        // use to add at the end.
        LayupListFill(dialog);
        for (int row : rows)
            AppListBox_Select(row, AppGetControl(dialog, LayerList));
    }

    // Adds a layer of the selected ply at the angle text.
    static void AddAt(kvDialog* dialog, const char* angle)
    {
        Type(dialog, AngleField, angle);
        Click(dialog, Add);
    }

    // The formal lay-up of the current laminate: "L<angle>" per layer (p for
    // a p-layer), "(" per group start, ")<modifier>" or ")x<n>" per end.
    static std::string Formal()
    {
        // Each item ends with a space, the last one too, so expected texts do as well. A layer at
        // 0 followed by an evenly symmetric group of 45 and -45 reads "L0 ( L45 L-45 )4 ".
        std::string text;
        for (Handle child = FirstChild(GetCurrentItem(IT_LAMINATE)); child != nullptr; child = child->next) {
            // The laminate's children also include derived items such as the ply interfaces; they
            // are not part of the formal lay-up.
            if (child->type != IT_FLAYER)
                continue;
            // The modifier tells what a formal layer record stands for: a real layer, the start of
            // a group or its end. A multiplier end also carries a count and is tested first; any
            // other end falls to the last branch and is printed as its number, 4 for even
            // symmetry.
            const int modifier = GetItemIntVar(child, VRY_FModifier);
            char item[32];
            if (modifier == MOD_REAL_LAYER)
                std::snprintf(item, sizeof item, "%s%g ", GetItemIntVar(child, VRY_Fplayer) ? "p" : "L",
                              GetItemDoubleVar(VRY_Ftheta, child));
            else if (modifier == MOD_BLOCK)
                std::snprintf(item, sizeof item, "( ");
            else if (modifier == MOD_MULTIPLIER)
                std::snprintf(item, sizeof item, ")x%d ", GetItemIntVar(child, VRY_FMultiplier));
            else
                std::snprintf(item, sizeof item, ")%d ", modifier);
            text += item;
        }
        return text;
    }

    std::string savedBank_;
    // The lay-up editor works on this item itself, so tests that run LAYUPDLG directly can read
    // the result through this handle. The laminate editor's test asks for the current laminate
    // again after OK.
    Handle laminate = nullptr;
};

TEST_F(LayupDialogTest, AddPlacesLayersByTheSelectionAndRefusesBadAngles)
{
    // Collects the messages the editor would show, in order. Refusals made inside the driver are
    // thus compared as one list after the editor has closed.
    MessageRecorder recorder;
    EXPECT_EQ(Run([](kvDialog* dialog) {
                  EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 202)),
                            (std::vector<std::string>{"a CE", "b GL"}))
                      << "a case with fewer than four plies offers them all";
                  EXPECT_EQ(Text(dialog, AngleField), "0");
                  EXPECT_EQ(Text(dialog, 134), "0.125") << "the ply's nominal thickness in mm";
                  EXPECT_FALSE(Enabled(dialog, 134));
                  Click(dialog, Add);
                  EXPECT_EQ(Formal(), "L0 ");
                  EXPECT_EQ(Text(dialog, 117), "(0a)");
                  EXPECT_EQ(AppListBox_Count(AppGetControl(dialog, LayerList)), 2) << "a layer and the blank row";
                  Select(dialog, {});
                  AddAt(dialog, "45"); // no selection: at the end
                  // Row 1 is the layer at 45 in "L0 L45". The new layer goes in front of it, and
                  // the selection stays with the 45 layer, which is now row 2.
                  Select(dialog, {1});
                  AddAt(dialog, "-90"); // before the selected row, stored as 90
                  EXPECT_EQ(Formal(), "L0 L90 L45 ");
                  EXPECT_EQ(AppListBox_GetSelectedRows(AppGetControl(dialog, LayerList)), std::vector<int>{2})
                      << "the row selected before, one lower";
                  // One angle out of range, one that is no number and one missing. They give the
                  // first three recorded messages in this order, and the field gets the focus for
                  // a correction.
                  for (const char* angle : {"91", "4x5", ""})
                      AddAt(dialog, angle);
                  EXPECT_EQ(AppGetFocusControl(dialog), AppGetControl(dialog, AngleField));
                  EXPECT_EQ(Formal(), "L0 L90 L45 ") << "nothing added";
                  Select(dialog, {0});
                  // Turning row 0 into a p-layer keeps its angle, so "L0" becomes "p0". The other
                  // two layers have plain angles, which is why a layer at "theta" is then refused
                  // with the fourth message.
                  Click(dialog, PLayer);
                  AddAt(dialog, "theta");
                  EXPECT_EQ(Formal(), "p0 L90 L45 ");
                  EXPECT_EQ(Text(dialog, 126), "3");
                  Click(dialog, DLG_OK);
              }),
              DLG_OK);
    EXPECT_EQ(recorder.Lines(), (std::vector<std::string>{
                                    FormatTxiText(TXI_FMT_OUT_OF_RANGE, -90.0, 90.0, GetUnitLabel(QC_PLY_ANGLE)),
                                    "Layer orient.(\xC2\xB0): '4x5' is not a valid number",
                                    GetTxiText(TXI_GEN_NEED_PLYANGLE),
                                    "Laminate may not contain both p- and theta-layers"}));
    EXPECT_EQ(GetItemIntVar(laminate, VRL_Type), 2) << "a p-laminate";
    // OK has also derived the physical stack: three layers, with an interface between each two
    // neighbours, hence two.
    EXPECT_EQ(ChildrenOf(laminate, IT_PLYINTERFACE).size(), 2u);
    EXPECT_EQ(Stack(laminate).size(), 3u);
    // The letter is the ply's letter from the ply list, written as a capital for the p-layer. 45
    // gets a sign, while 0 and 90 go without.
    EXPECT_STREQ(GetItemStringVar(VRL_LaminateCode, laminate), "(0A/90a/+45a)");
}

TEST_F(LayupDialogTest, GroupsAreMadeChangedExpandedAndDissolved)
{
    MessageRecorder recorder;
    // The formal layers are made in the store first; the rebuild then derives the physical ones
    // from them, so the editor opens on a consistent laminate.
    for (double angle : {0.0, 45.0, -45.0, 90.0})
        Layer("CE", angle);
    RebuildLaminateLayers(1, 0);
    Run([](kvDialog* dialog) {
        Select(dialog, {1, 2, 3});
        Click(dialog, SymmEven);
        EXPECT_EQ(Formal(), "L0 ( L45 L-45 L90 )4 ");
        // The brackets take rows of their own: 0 is L0, 1 the group start, 2 to 4 the layers and 5
        // the group end. Multiply on an end row changes that group from symmetric to three times
        // repeated instead of wrapping it in another one.
        Select(dialog, {5});
        Type(dialog, Multiplier, "3");
        Click(dialog, Multiply);
        EXPECT_EQ(Formal(), "L0 ( L45 L-45 L90 )x3 ");
        // The layer count includes the repeats: 1 + 3 x 3 = 10.
        EXPECT_EQ(Text(dialog, 126), "10");
        Select(dialog, {0});
        // Odd symmetry does not repeat the middle layer, so one layer alone would have nothing to
        // mirror. Even symmetry doubles it and is accepted below.
        Click(dialog, SymmOdd);
        EXPECT_EQ(Formal(), "L0 ( L45 L-45 L90 )x3 ") << "one row refused";
        Click(dialog, SymmEven);
        EXPECT_EQ(Formal(), "( L0 )4 ( L45 L-45 L90 )x3 ") << "one row accepted";
        // The rows are now 0 to 2 for the group around L0 and 3 to 7 for the second group. Rows 3
        // and 4 are that group's start and first layer without its end, so no group can be made of
        // them.
        Select(dialog, {3, 4});
        Click(dialog, SymmEven); // a broken group
        Select(dialog, {0});
        Click(dialog, Cut); // a group start dissolves its group
        EXPECT_EQ(Formal(), "L0 ( L45 L-45 L90 )x3 ");
        // Dissolving a group puts nothing on the clipboard, so Paste at the remaining group's end
        // row has to leave the lay-up alone.
        Select(dialog, {5});
        Click(dialog, Paste);
        EXPECT_EQ(Formal(), "L0 ( L45 L-45 L90 )x3 ") << "nothing cut";
        // Selecting the group start is enough to expand the whole group. Its three layers are
        // written out three times, so the layers fill rows 0 to 9 and the blank row becomes row
        // 10.
        Select(dialog, {1});
        Click(dialog, Expand);
        EXPECT_EQ(Formal(), "L0 L45 L-45 L90 L45 L-45 L90 L45 L-45 L90 ");
        Select(dialog, {0, 1});
        Click(dialog, Copy);
        Select(dialog, {10}); // the blank row: after the last layer
        Click(dialog, Paste);
        EXPECT_EQ(Formal(), "L0 L45 L-45 L90 L45 L-45 L90 L45 L-45 L90 L0 L45 ");
        Select(dialog, {1});
        Click(dialog, Expand); // a layer alone
        Click(dialog, DLG_CANCEL);
    });
    // Three refusals: odd symmetry of one row, the broken group, and Expand on a layer outside a
    // group. The paste without content gives no message.
    EXPECT_EQ(recorder.Lines(), std::vector<std::string>(3, GetTxiText(TXI_GEN_INVALID_SELECTION)));
    EXPECT_EQ(Formal(), "L0 L45 L-45 L90 ") << "Cancel puts the lay-up back";
}

TEST_F(LayupDialogTest, CancelRestoresTheLaminateAndRefusedOksKeepTheEditorOpen)
{
    MessageRecorder recorder;
    Layer("CE", 0.0);
    Layer("GL", 90.0);
    RebuildLaminateLayers(1, 0);
    // Taken after the rebuild, so that the comparison covers the derived layers and interfaces as
    // well as the formal ones.
    const std::string before = StoredState();
    EXPECT_EQ(Run([](kvDialog* dialog) {
                  Select(dialog, {0, 1});
                  Click(dialog, Cut);
                  Click(dialog, DLG_OK);
                  // A closed code of 0 means that the dialog is still open, so the driver can go
                  // on with the same editor after a refused OK.
                  EXPECT_EQ(AppGetClosedCode(dialog), 0) << "no layers";
                  // The cut layers are still on the clipboard after the refusal, which gives the
                  // next step two layers to turn into p-layers.
                  Click(dialog, Paste);
                  Select(dialog, {0, 1});
                  Click(dialog, PLayer);
                  Click(dialog, DLG_OK);
                  EXPECT_EQ(AppGetClosedCode(dialog), 0) << "p-layers only";
                  // One more change that is accepted without a message, so that Cancel has to undo
                  // the new layer, the p-layers and the cut together.
                  AddAt(dialog, "30");
                  Click(dialog, DLG_CANCEL);
              }),
              DLG_CANCEL);
    EXPECT_EQ(StoredState(), before);
    EXPECT_EQ(recorder.Lines(), (std::vector<std::string>{GetTxiText(TXI_GEN_NO_LAYERS_IN_LAMINATE),
                                                          "All layers cannot be p-layers"}));
}

TEST_F(LayupDialogTest, TheLaminateEditorKeepsTheCaseUntilItsOk)
{
    Layer("CE", 0.0);
    RebuildLaminateLayers(1, 0);
    const std::string before = StoredState();
    // The drivers are found by dialog name. Click on 117 opens the lay-up editor, whose driver
    // runs to its end before the click returns, so the next line already sees the accepted lay-up.
    const Drivers drivers = {{"LAMINATEDIALOG",
                              [](kvDialog* dialog) {
                                  Click(dialog, 117);
                                  EXPECT_EQ(Text(dialog, 116), GetTxiText(TXI_GEN_DATAMARK_YES));
                                  Click(dialog, DLG_CANCEL);
                              }},
                             {"LAYUPDLG", [](kvDialog* dialog) {
                                  AppDeliverPostedMessages();
                                  // With one layer in the list, row 1 is the blank row, and the
                                  // new layer goes behind the layer at 0.
                                  Select(dialog, {1});
                                  AddAt(dialog, "90");
                                  Click(dialog, DLG_OK);
                              }}};
    // The inner OK reached no further than the laminate editor, whose Cancel drops it.
    EXPECT_EQ(RunEditor("LAMINATEDIALOG", LaminateDlgProc, 0, drivers), DLG_CANCEL);
    EXPECT_EQ(StoredState(), before);

    // A copy with the outer driver replaced. The lay-up steps stay the same, so the different
    // result comes from the outer OK alone.
    Drivers committing = drivers;
    committing["LAMINATEDIALOG"] = [](kvDialog* dialog) {
        Click(dialog, 117);
        Click(dialog, DLG_OK);
    };
    EXPECT_EQ(RunEditor("LAMINATEDIALOG", LaminateDlgProc, 0, committing), DLG_OK);
    Handle stored = GetCurrentItem(IT_LAMINATE);
    EXPECT_STREQ(GetItemStringVar(VRL_LaminateCode, stored), "(0a/90a)");
    EXPECT_EQ(Stack(stored).size(), 2u);
    EXPECT_EQ(ChildrenOf(stored, IT_PLYINTERFACE).size(), 1u);
}

TEST_F(LayupDialogTest, MorePliesKeepsTheUsedPliesAndChangePliesExchangesThem)
{
    Layer("CE", 0.0);
    Layer("GL", 90.0);
    Layer("CE", 0.0);
    RebuildLaminateLayers(1, 0);
    // GL gets a thickness of its own, so that after the exchange the layers can be told apart by
    // thickness as well as by ply name.
    SetItemDoubleVar(0.2e-3, VRP_t, FindItemByName("GL", VRP_Name, IT_PLY));
    MakePly("Spare");
    // Unlike Select, this leaves the list as it is and adds to its selection; it also works on any
    // list of the dialog.
    const auto chooseRows = [](kvDialog* dialog, int listId, std::initializer_list<int> rows) {
        for (int row : rows)
            AppListBox_Select(row, AppGetControl(dialog, listId));
    };
    EXPECT_EQ(RunEditor("LAYUPDLG", LayupDlgProc, 0,
                        {{"LAYUPDLG",
                          [](kvDialog* dialog) {
                              AppDeliverPostedMessages();
                              Click(dialog, 132);
                              EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 202)),
                                        (std::vector<std::string>{"a Spare", "b CE", "c GL"}))
                                  << "added above the selected row";
                              // Opens the ply exchange twice: the first opening is left by Help,
                              // the second by OK. Inside CHANGEPLIESDLG the id 485 belongs to
                              // another button, the one that assigns a ply.
                              Click(dialog, 485);
                              Click(dialog, 485);
                              EXPECT_EQ(Formal(), "L0 L90 L0 ") << "Help applies nothing";
                              Click(dialog, DLG_OK);
                          }},
                         {"SELECTDLG",
                          [&](kvDialog* dialog) {
                              // Every ply of the case is offered; the used ones cannot leave.
                              EXPECT_EQ(AppListBox_Count(AppGetControl(dialog, 106)), 3);
                              // Both used plies are selected and removal is tried; the list must
                              // still hold them, followed by its blank row.
                              chooseRows(dialog, 224, {0, 1});
                              Click(dialog, 221);
                              EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 224)),
                                        (std::vector<std::string>{"CE", "GL", " "}));
                              AppListBox_Select(2, AppGetControl(dialog, 106));
                              Click(dialog, 220);
                              Click(dialog, DLG_OK);
                          }},
                         {"CHANGEPLIESDLG", [&](kvDialog* dialog) {
                              // Static, since the driver is called anew for each opening: 0 on the
                              // first, 1 on the second.
                              static int opening = 0;
                              EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 224)),
                                        (std::vector<std::string>{"Spare", "CE", "GL"}));
                              // Checked at both openings. On the second it also shows that the
                              // assignment made before Help was dropped, as the list again begins
                              // with CE.
                              EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 249)),
                                        (std::vector<std::string>{"b CE", "c GL"}));
                              if (opening++ == 0) {
                                  chooseRows(dialog, 224, {2});
                                  chooseRows(dialog, 249, {0});
                                  Click(dialog, 485);
                                  Click(dialog, DLG_HELP);
                                  return;
                              }
                              // CE becomes GL, then the former GL becomes CE. Both must refer to
                              // the plies before the exchange: done one after the other on the
                              // layers, CE/GL/CE would first turn into GL/GL/GL and then into
                              // CE/CE/CE.
                              chooseRows(dialog, 224, {2});
                              chooseRows(dialog, 249, {0});
                              Click(dialog, 485);
                              chooseRows(dialog, 224, {1});
                              chooseRows(dialog, 249, {1});
                              Click(dialog, 485);
                              EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 249)),
                                        (std::vector<std::string>{"a GL", "b CE"}));
                              Click(dialog, DLG_OK);
                          }}}),
              DLG_OK);
    std::vector<std::string> plies;
    std::vector<double> thicknesses;
    // Formal() gives angles but no plies, so names and thicknesses are read from the formal layers
    // themselves.
    for (Handle formal : ChildrenOf(laminate, IT_FLAYER)) {
        plies.push_back(GetItemStringVar(VRY_FPly, formal));
        thicknesses.push_back(GetItemDoubleVar(VRY_Ft, formal));
    }
    EXPECT_EQ(plies, (std::vector<std::string>{"GL", "CE", "GL"})) << "exchanged crosswise";
    EXPECT_EQ(thicknesses, (std::vector<double>{0.2e-3, CarbonEpoxy.t, 0.2e-3})) << "the new plies' thickness";
}

TEST_F(LayupDialogTest, UnitsShowTheThicknessesInTheNewUnit)
{
    Layer("CE", 0.0);
    Layer("CE", 90.0);
    RebuildLaminateLayers(1, 0);
    EXPECT_EQ(RunEditor("LAYUPDLG", LayupDlgProc, 0,
                        {{"LAYUPDLG",
                          [](kvDialog* dialog) {
                              AppDeliverPostedMessages();
                              EXPECT_EQ(Text(dialog, 133), "Layer thickness (mm)");
                              // Two layers of 0.125 mm each.
                              EXPECT_EQ(Text(dialog, 127), "0.25 mm");
                              // Opens the units dialog. Its driver has finished when the click
                              // returns, so the lines below read values already converted.
                              Click(dialog, 155);
                              EXPECT_EQ(Text(dialog, 133), "Layer thickness (\xC2\xB5m)");
                              EXPECT_EQ(Text(dialog, 134), "125");
                              EXPECT_EQ(Text(dialog, 127), "250 \xC2\xB5m");
                              Click(dialog, DLG_CANCEL);
                          }},
                         {"UNITSDIALOG",
                          [](kvDialog* dialog) {
                              kvWidget* categories = AppGetControl(dialog, 255);
                              const std::string name =
                                  GetTxiText(UnitCategories[FindUnitCategory("thickness")].nameText);
                              const std::vector<std::string> rows = DlgGetListStrings(categories);
                              const auto row = std::find(rows.begin(), rows.end(), name);
                              // An assertion that leaves the driver at once: with the name
                              // missing, the row index computed below would lie past the end of
                              // the list.
                              ASSERT_NE(row, rows.end());
                              AppListBox_Select(static_cast<int>(row - rows.begin()), categories);
                              // Selecting a row from code sends no event, so it is dispatched by
                              // hand; the dialog then offers the units of that category. Here 155
                              // is the list of units, while in LAYUPDLG it is the button that
                              // opens this dialog.
                              AppDispatchMessage(AnyWidget(dialog), 255, EV_SELECTION);
                              AppListBox_Select(0, AppGetControl(dialog, 155)); // micrometres
                              AppDispatchMessage(AnyWidget(dialog), 155, EV_SELECTION);
                              Click(dialog, DLG_OK);
                          }}}),
              DLG_CANCEL);
}

} // namespace
