// Tests of the interlaminar data dialog INTERLAMINARSHEARSDLG, driven
// headlessly: one row per ply pair, the same-ply row showing the ply's own
// toughness, every interface of a pair written on OK (in other laminates too
// when asked), a malformed value refused and Cancel writing nothing.
#include "laminate/laminate_fixture.h"

#include "editors/editor_driver.h"
#include "editors/editors.h"
#include "gui/gui.h"
#include "support/messages.h"

namespace {

using namespace editor_driver;

// Drives the interlaminar data dialog on two laminates that share the plies A and B, using these
// ids for its row list, value fields and check box. A driver passed to Run selects rows, types
// values and closes the dialog. The tests then read the interface items of the laminates, where
// strengths are stored in Pa although the dialog shows MPa.
enum : int { Interfaces = 1124, Shear = 572, ModeI = 1526, MixedMode = 1532, AllLaminates = 771 };

// AAB is stacked A, A, B, A, so its three interfaces A-A, A-B and B-A form two pairs, the order
// within a pair not counting. Other is stacked B, A, A and meets the same pairs in the opposite
// order, which shows that values are matched by pair and not by position.
class InterlaminarDialogTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        RegisterMainWindowTemplates();
        Handle a = MakePly("A");
        SetItemDoubleVar(250.0, VRP_G_IC, a);
        MakePly("B");
        other = MakeLaminate("Other");
        Layer("B", 0.0);
        Layer("A", 0.0);
        Layer("A", 90.0);
        Finish();
        laminate = MakeLaminate("AAB");
        Layer("A", 0.0);
        Layer("A", 45.0);
        Layer("B", 90.0);
        Layer("A", 45.0);
        Finish();
    }
    void TearDown() override
    {
        AppHooks.dialogShown = nullptr;
        LaminateTest::TearDown();
    }

    // Codes, stack, lay-up text and interfaces of the new current laminate.
    static void Finish()
    {
        // The order matters: ply codes are looked up in the name list, the lay-up text is made of
        // the codes, and the interfaces lie between the layers of the stack.
        RebuildPlyNameList();
        UpdateLaminateAfterEdit(LAU_PLY_CODES | LAU_STACK | LAU_LAYUP_TEXT);
        RebuildPlyInterfaces();
    }

    static int Run(Driver driver)
    {
        return RunEditor("INTERLAMINARSHEARSDLG", InterlaminarShearDlgProc, 0, {{"INTERLAMINARSHEARSDLG", driver}});
    }

    static void SelectRow(kvDialog* dialog, int row)
    {
        // Selecting the row is followed by the event, because it is in handling the event that the
        // dialog checks the fields of the row being left and can refuse the move.
        AppListBox_Select(row, AppGetControl(dialog, Interfaces));
        AppDispatchMessage(AnyWidget(dialog), Interfaces, EV_SELECTION);
    }

    // The interlaminar shear strength of each interface of the laminate.
    static std::vector<double> Strengths(Handle of)
    {
        std::vector<double> values;
        for (Handle face : ChildrenOf(of, IT_PLYINTERFACE))
            values.push_back(GetItemDoubleVar(VRPI_ILSS, face));
        return values;
    }

    Handle laminate = nullptr, other = nullptr;
};

TEST_F(InterlaminarDialogTest, OneRowPerPairWrittenIntoEveryInterfaceOfThePair)
{
    SetCurrentItem(laminate);
    EXPECT_EQ(Run([](kvDialog* dialog) {
                  EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, Interfaces)),
                            (std::vector<std::string>{"a - a", "a - b"}));
                  EXPECT_EQ(Text(dialog, ModeI), "250") << "the ply's own toughness";
                  // The toughness of a same-ply row comes from the ply, so it can be seen here but
                  // not edited.
                  EXPECT_FALSE(Enabled(dialog, ModeI));
                  EXPECT_FALSE(Enabled(dialog, MixedMode));
                  Type(dialog, Shear, "50"); // MPa
                  SelectRow(dialog, 1);
                  EXPECT_TRUE(Enabled(dialog, ModeI));
                  // Two different plies have no common toughness to show, so the field starts
                  // empty and open for input.
                  EXPECT_EQ(Text(dialog, ModeI), "");
                  Type(dialog, Shear, "60");
                  Type(dialog, ModeI, "300");
                  Type(dialog, MixedMode, "1.5");
                  SelectRow(dialog, 0);
                  EXPECT_EQ(Text(dialog, Shear), "50") << "the row keeps what was typed";
                  AppSetCheck(dialog, AllLaminates, 1);
                  Click(dialog, DLG_OK);
              }),
              DLG_OK);
    // 50 MPa is 50e6 Pa. The second row covers the last two interfaces, hence 60e6 twice.
    EXPECT_EQ(Strengths(laminate), (std::vector<double>{50e6, 60e6, 60e6}));
    std::vector<Handle> faces = ChildrenOf(laminate, IT_PLYINTERFACE);
    // DBL_MAX marks a value that is not given: the 250 shown in the row was not copied into the
    // interface.
    EXPECT_EQ(GetItemDoubleVar(VRPI_G_IC, faces[0]), DBL_MAX) << "a same-ply interface keeps its strength alone";
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRPI_G_IC, faces[1]), 300.0 * GetUnitFactor(QC_LAMSTIFF));
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRPI_G_IC, faces[2]), 300.0 * GetUnitFactor(QC_LAMSTIFF));
    EXPECT_EQ(GetItemDoubleVar(VRPI_MMIP, faces[2]), 1.5);
    EXPECT_EQ(Strengths(other), (std::vector<double>{60e6, 50e6})) << "B - A and A - A in the other laminate";
}

TEST_F(InterlaminarDialogTest, AMalformedValueIsRefusedAndCancelWritesNothing)
{
    MessageRecorder recorder;
    SetCurrentItem(laminate);
    SetItemDoubleVar(40e6, VRPI_ILSS, ChildrenOf(laminate, IT_PLYINTERFACE)[0]);
    // The rebuild must keep the strength just stored; the dialog shows it as 40 MPa below.
    RebuildPlyInterfaces();
    EXPECT_EQ(Run([](kvDialog* dialog) {
                  EXPECT_EQ(Text(dialog, Shear), "40");
                  Type(dialog, Shear, "abc");
                  // Leaving the row would take over its fields first, and "abc" cannot be read as
                  // a number.
                  SelectRow(dialog, 1);
                  EXPECT_EQ(AppListBox_GetSelectedRow(AppGetControl(dialog, Interfaces)), 0) << "stays on the row";
                  Click(dialog, DLG_OK);
                  // A closed code of 0 means that the dialog is still open.
                  EXPECT_EQ(AppGetClosedCode(dialog), 0);
                  // A valid value this time, so that nothing but the Cancel keeps the 70 out of
                  // the case.
                  Type(dialog, Shear, "70");
                  Click(dialog, DLG_CANCEL);
              }),
              DLG_CANCEL);
    // One message for the refused row change and one for the refused OK.
    EXPECT_EQ(recorder.Lines().size(), 2u);
    EXPECT_NE(recorder.Lines()[0].find("'abc'"), std::string::npos) << recorder.Lines()[0];
    EXPECT_EQ(Strengths(laminate), (std::vector<double>{40e6, DBL_MAX, DBL_MAX}));
}

} // namespace
