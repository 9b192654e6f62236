// Tests of the laminate editor LAMINATEDIALOG and its reference environment
// page, driven headlessly through their procedures: the markers, the
// reference environment in the case's units, the results a page makes stale,
// the ply that was current, and Cancel or a refused OK leaving the case as it
// was.
#include "laminate/laminate_fixture.h"

#include "editors/editor_driver.h"
#include "editors/editors.h"
#include "gui/gui.h"
#include "support/messages.h"

#include <algorithm>

namespace {

using namespace editor_driver;

// Drives the laminate editor and the pages opened from it. The editor works on a copy of the
// current laminate: a page confirmed with OK changes that copy, OK in the editor puts the copy
// into the case, and Cancel or closing drops it. The tests compare the stored state, the current
// items and the recorded messages before and after. A current item is kept for each type, so a ply
// can be current while the editor finds its laminate.
class LaminateDialogTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        RegisterMainWindowTemplates();
        savedBank_ = AppSettings.DataBankDir;
        // The setting is shared by the whole program, so TearDown puts the saved value back.
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
        ply = MakePly("CE");
        other = MakeLaminate("Other");
        Layer("CE", 0.0);
        RebuildLaminateLayers(1, 0);
        laminate = MakeLaminate("Quasi");
        for (double angle : {0.0, 45.0, -45.0, 90.0})
            Layer("CE", angle);
        RebuildLaminateLayers(1, 0);
        // Leaves a known ply current, so that the tests can see whether the editor restores it.
        SetCurrentItem(ply);
    }
    void TearDown() override
    {
        AppHooks.dialogShown = nullptr;
        AppSettings.DataBankDir = savedBank_;
        LaminateTest::TearDown();
    }

    // LAMINATEDIALOG on the current laminate.
    static int Run(Drivers drivers)
    {
        return RunEditor("LAMINATEDIALOG", LaminateDlgProc, 0, std::move(drivers));
    }

    std::string savedBank_;
    Handle ply = nullptr, laminate = nullptr, other = nullptr;
};

TEST_F(LaminateDialogTest, MarkersFollowTheDataOfEachGroup)
{
    // The temperature without the moisture: one of the two values is enough for the marker.
    SetItemDoubleVar(120.0, VRL_Tr, laminate);
    SetCurrentItem(laminate);
    // CreateStoreItem takes no parent, so the laminate is made current first to receive the
    // interface.
    Handle face = CreateStoreItem(IT_PLYINTERFACE);
    SetItemDoubleVar(300.0, VRPI_G_IC, face); // toughness alone
    const std::string yes = GetTxiText(TXI_GEN_DATAMARK_YES), no = GetTxiText(TXI_GEN_DATAMARK_NO);
    EXPECT_EQ(Run({{"LAMINATEDIALOG",
                    [&](kvDialog* dialog) {
                        EXPECT_EQ(AppGetWindowTitle(dialog), "Laminate specification");
                        EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 314)), "Quasi");
                        EXPECT_EQ(Text(dialog, 116), yes) << "lay-up";
                        EXPECT_EQ(Text(dialog, 401), yes) << "reference temperature alone";
                        EXPECT_EQ(Text(dialog, 1123), no) << "toughness without shear strength";
                        EXPECT_EQ(Text(dialog, 332), no);
                        EXPECT_EQ(Text(dialog, 1462), no) << "no extension variable of laminates";
                        EXPECT_TRUE(Enabled(dialog, 1122));
                        // While the dialog is open the current laminate is the copy, not the
                        // stored item.
                        EXPECT_NE(GetCurrentItem(IT_LAMINATE), laminate) << "the working copy";
                        Click(dialog, DLG_CANCEL);
                    }}}),
              DLG_CANCEL);
    // Cancel has to make the original laminate current again.
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);

    // A new laminate has no lay-up: no interlaminar data either.
    SetCurrentItem(MakeLaminate("New"));
    Run({{"LAMINATEDIALOG", [&](kvDialog* dialog) {
              EXPECT_EQ(Text(dialog, 116), no);
              // Without layers there are no interfaces to describe, so the button is disabled
              // together with its marker.
              EXPECT_FALSE(Enabled(dialog, 1122));
              EXPECT_FALSE(Enabled(dialog, 1123));
              AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
          }}});
}

TEST_F(LaminateDialogTest, ReferenceEnvironmentIsStoredInSiAndDropsTheCopysResponses)
{
    MessageRecorder recorder;
    SetCurrentItem(laminate);
    CreateStoreItem(IT_LAMLRSP);
    // Made current again so that the second item, too, gets the laminate as its parent.
    SetCurrentItem(laminate);
    CreateStoreItem(IT_LAMRES);
    SetCurrentItem(ply);
    EXPECT_EQ(Run({{"LAMINATEDIALOG",
                    [](kvDialog* dialog) {
                        // The click opens the reference environment page, and its driver below
                        // runs to the end before the click returns. The lines after it therefore
                        // see the page already confirmed.
                        Click(dialog, 400);
                        Handle copy = GetCurrentItem(IT_LAMINATE);
                        // The responses were computed for the old reference environment, so
                        // confirming the page removes them from the copy.
                        EXPECT_EQ(ChildrenOf(copy, IT_LAMLRSP).size(), 0u);
                        EXPECT_EQ(ChildrenOf(copy, IT_LAMRES).size(), 0u);
                        EXPECT_EQ(Text(dialog, 401), GetTxiText(TXI_GEN_DATAMARK_YES));
                        Click(dialog, DLG_OK);
                    }},
                   {"REFENVDLG",
                    [](kvDialog* dialog) {
                        EXPECT_EQ(Text(dialog, 314), "Quasi");
                        EXPECT_EQ(Text(dialog, 180), FormatTxiText(TXI_FMT_REFTEMPERATURE, "\xC2\xB0" "C"));
                        EXPECT_EQ(Text(dialog, 167), FormatTxiText(TXI_FMT_REFMOISTURE, "w%"));
                        // A decimal comma is not accepted: OK leaves the page open and puts the
                        // focus on this field.
                        Type(dialog, 181, "12,5");
                        Type(dialog, 168, "0.4");
                        Click(dialog, DLG_OK);
                        EXPECT_EQ(AppGetClosedCode(dialog), 0);
                        EXPECT_EQ(AppGetFocusControl(dialog), AppGetControl(dialog, 181));
                        // The moisture was well formed but is not stored either: the page stores
                        // its values together or not at all.
                        EXPECT_EQ(GetDoubleVar(VRL_mr), DBL_MAX) << "nothing stored";
                        // Only the bad field is typed again; the 0.4 is still in the other one and
                        // is stored by the next OK.
                        Type(dialog, 181, "120");
                        Click(dialog, DLG_OK);
                    }}}),
              DLG_OK);
    ASSERT_EQ(recorder.Lines().size(), 1u);
    EXPECT_NE(recorder.Lines()[0].find("'12,5'"), std::string::npos) << recorder.Lines()[0];
    Handle stored = GetCurrentItem(IT_LAMINATE);
    // OK replaced the laminate by the copy, so the handle kept in the fixture no longer names the
    // stored one.
    EXPECT_NE(stored, laminate);
    EXPECT_EQ(GetItemDoubleVar(VRL_Tr, stored), 120.0);
    // Percent by weight becomes a fraction: 0.4 / 100 = 0.004. The temperature above is stored as
    // typed, in degrees Celsius.
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRL_mr, stored), 0.004) << "0.4 w%";
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply) << "the ply current before is current again";
}

TEST_F(LaminateDialogTest, CancelAndRefusedOksLeaveTheCaseAsItWas)
{
    MessageRecorder recorder;
    SetCurrentItem(laminate);
    // Both rounds are compared with this one snapshot, so a change that slipped through in the
    // first would show in the second as well.
    const std::string before = StoredState();
    SetCurrentItem(ply);
    // Pages confirmed, then Cancel; then refused OKs (empty name, the name of
    // another laminate) and a close.
    for (const int end : {int(DLG_CANCEL), int(MSG_CLOSE)}) {
        // The value of end is both the message that closes the dialog and the result expected from
        // Run, so one driver serves both rounds.
        EXPECT_EQ(Run({{"LAMINATEDIALOG",
                        [end](kvDialog* dialog) {
                            Click(dialog, 400);
                            // Ids belong to their dialog: here 327 opens the comment page, while
                            // in that page it is the text field.
                            Click(dialog, 327);
                            // The empty name and the name already taken are refused one after the
                            // other, and the dialog stays open both times.
                            Type(dialog, 314, "");
                            Click(dialog, DLG_OK);
                            EXPECT_EQ(AppGetClosedCode(dialog), 0);
                            Type(dialog, 314, "Other");
                            Click(dialog, DLG_OK);
                            EXPECT_EQ(AppGetClosedCode(dialog), 0);
                            AppDispatchMessage(AnyWidget(dialog), end, EV_CLICKED);
                        }},
                       {"REFENVDLG",
                        [](kvDialog* dialog) {
                            Type(dialog, 181, "80");
                            Click(dialog, DLG_OK);
                        }},
                       {"COMMENTDLG",
                        [](kvDialog* dialog) {
                            Type(dialog, 327, "Changed");
                            Click(dialog, DLG_OK);
                        }}}),
                  end);
        EXPECT_EQ(GetCurrentItem(IT_PLY), ply);
        EXPECT_EQ(StoredState(), before);
    }
    // A laminate without layers is refused.
    Handle empty = MakeLaminate("Empty");
    // Taken anew, since adding the empty laminate has itself changed the case.
    const std::string withEmpty = StoredState();
    Run({{"LAMINATEDIALOG", [](kvDialog* dialog) {
              Click(dialog, DLG_OK);
              EXPECT_EQ(AppGetClosedCode(dialog), 0);
              // The refused OK left the dialog open, so it takes a Cancel to end the run.
              Click(dialog, DLG_CANCEL);
          }}});
    EXPECT_EQ(StoredState(), withEmpty);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), empty);
    const std::vector<std::string>& lines = recorder.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), GetTxiText(TXI_GEN_NO_LAYERS_IN_LAMINATE)), 1);
    // One message for each of the two rounds. The refusals of the name "Other" are in the recorder
    // too but have another text.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Object name must be given"), 2);
}

TEST_F(LaminateDialogTest, ModifyRunsTheEditorAndOkCommitsTheCopy)
{
    SetCurrentItem(laminate);
    // Here the command itself opens the editor, which checks that it passes on the dialog's
    // result.
    EXPECT_EQ(RunDriven({{"LAMINATEDIALOG",
                          [](kvDialog* dialog) {
                              Type(dialog, 314, "Quasi-isotropic");
                              Click(dialog, DLG_OK);
                          }}},
                        [] { return ModifyItemOfType(nullptr, -1, IT_LAMINATE); }),
              DLG_OK);
    // Fetched again, because the commit puts another item in the place of the old laminate.
    Handle stored = GetCurrentItem(IT_LAMINATE);
    EXPECT_STREQ(GetItemStringVar(VRL_Name, stored), "Quasi-isotropic");
    EXPECT_EQ(Stack(stored).size(), 4u);
    // Other and the renamed laminate: the copy took the place of the original and was not added
    // beside it.
    EXPECT_EQ(GetItemCount(IT_LAMINATE), 2);
}

} // namespace
