// Tests of the mechanical joint object dialog: the spacing rule on its own
// (symmetric, equal pitch, a single missing value), and the dialog driven
// headless: a library material completed from E and G, the length taken from
// the spacing at OK, the committed joint, the head restraint kept over the
// rotation constraint, OK refused without laminates, and Cancel.
#include "joint/mechjoint_fixture.h"

#include "casefile/casefile.h"
#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "startup/startup.h"
#include "support/messages.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// Runs the spacing rule directly on a small table, then drives the real dialog procedure without a
// window. Run installs a callback in AppHooks.dialogShown; the callback fills the controls, sends
// the messages a user would cause and ends the dialog with OK or Cancel. Only after Run returns do
// the tests read the item store to see what was committed. Lengths are metres in the store and in
// the checks, but are typed in the display unit, so MM and TypeLength convert between them.
constexpr double MM = 1e-3;

// DBL_MAX marks a value that is not given. With four fasteners at equal pitch nothing is given, so
// 100 mm is split into five equal gaps of 20: two edge distances and three pitches. With two free
// fasteners the single pitch is 100 - 20 - 30 = 50. In the symmetric case the given first pitch of
// 25 is replaced by 30, and the right edge takes the left one's 20.
TEST(MechJointSpacingTest, TheSpacingRuleFillsWhatTheLengthLeaves)
{
    struct Case {
        const char* what;
        int n;
        bool symmetric, equalPitch;
        double el, er, p1;
        double expectEl, expectEr, expectP[3];
    } cases[] = {
        // The rest of 100 mm goes into both middle pitches: (100 - 40) / 2.
        {"n 3 symmetric", 3, true, false, 20, DBL_MAX, 25, 20, 20, {30, 30, DBL_MAX}},
        {"n 4 equal pitch", 4, true, true, DBL_MAX, DBL_MAX, DBL_MAX, 20, 20, {20, 20, 20}},
        {"n 2 free", 2, false, false, 20, 30, DBL_MAX, 20, 30, {50, DBL_MAX, DBL_MAX}},
    };
    for (const Case& c : cases) {
        MechJointSpacing s;
        // The marker is passed on unscaled: DBL_MAX * MM would be an ordinary finite number and no
        // longer compare equal to DBL_MAX.
        s.el = c.el == DBL_MAX ? DBL_MAX : c.el * MM;
        s.er = c.er == DBL_MAX ? DBL_MAX : c.er * MM;
        s.p[0] = c.p1 == DBL_MAX ? DBL_MAX : c.p1 * MM;
        ApplyMechJointSpacingRule(s, c.n, c.symmetric, c.equalPitch, 100 * MM);
        EXPECT_NEAR(s.el, c.expectEl * MM, 1e-12) << c.what;
        EXPECT_NEAR(s.er, c.expectEr * MM, 1e-12) << c.what;
        for (int k = 0; k < 3; ++k) {
            // Pitches beyond the n - 1 that exist must still hold the marker exactly, for example
            // the third one with three fasteners.
            if (c.expectP[k] == DBL_MAX)
                EXPECT_EQ(s.p[k], DBL_MAX) << c.what << " p" << k + 1;
            else
                EXPECT_NEAR(s.p[k], c.expectP[k] * MM, 1e-12) << c.what << " p" << k + 1;
        }
        // In a symmetric joint the right edge distance follows the left one, so its field must not
        // be open for input.
        EXPECT_FALSE(s.erEnabled && c.symmetric) << c.what;
    }
}

using Driver = std::function<void(kvDialog*)>;

// Changes process-wide settings around each test: the data bank folder, the application folder and
// the hook table. SetUp saves both folders after the base fixture is ready, and TearDown puts them
// back before the base fixture is taken down, so later tests do not inherit them.
class MechJointLayoutDialogTest : public MechJointRunTest {
protected:
    void SetUp() override
    {
        MechJointRunTest::SetUp();
        savedBank_ = AppSettings.DataBankDir;
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
        // The picture of the joint comes from the data beside the program.
        savedFolder_ = ApplicationFolder;
        ApplicationFolder = KORVAN_BIN_DIR;
        RegisterJointDialogs();
        SetCurrentItem(joint);
    }
    void TearDown() override
    {
        // A fresh table drops every hook, including one left behind if a test ended early.
        AppHooks = AppHookTable();
        AppSettings.DataBankDir = savedBank_;
        ApplicationFolder = savedFolder_;
        MechJointRunTest::TearDown();
    }

    // Runs the dialog on the current joint with the driver; the messages it
    // showed go to *lines.
    static int Run(const Driver& driver, std::vector<std::string>* lines = nullptr)
    {
        MessageRecorder messages;
        // The hook fires for each dialog shown. One with another template is closed at once, since
        // no driver would answer it and the run would wait on it.
        AppHooks.dialogShown = [driver](kvDialog* dialog) {
            if (std::string(dialog->templateName) == "JOINTMCLAYOUTDLG")
                driver(dialog);
            else
                AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
        };
        const int code = AppRunDialog(nullptr, "JOINTMCLAYOUTDLG", HandleMechJointLayoutDlg, IT_MJOINT);
        // Removed before returning, so that a dialog opened later does not meet this driver.
        AppHooks.dialogShown = nullptr;
        if (lines != nullptr)
            *lines = messages.Lines();
        return code;
    }

    // Setting the text does not by itself send the focus-out message, so it is dispatched here to
    // let the dialog procedure take up the value.
    static void Type(kvDialog* dialog, int id, const char* text)
    {
        AppEdit_SetText(text, AppGetControl(dialog, id));
        AppDispatchMessage(AnyWidget(dialog), id, EV_EDIT_FOCUS_OUT);
    }
    static void TypeLength(kvDialog* dialog, int id, double metres)
    {
        char text[64];
        // Twelve significant digits keep the rounding of the typed text far below what the length
        // checks would notice.
        std::snprintf(text, sizeof text, "%.12g", ConvertToUnit(QC_LENGTH, metres));
        Type(dialog, id, text);
    }
    static std::string Text(kvDialog* dialog, int id) { return DlgGetEditText(dialog, id).value_or(""); }
    static void Click(kvDialog* dialog, int id) { AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED); }
    // The index is set before the message goes out, so the handler finds the new choice when it
    // reads the combo.
    static void Pick(kvDialog* dialog, int id, int index)
    {
        AppCombo_SetIndex(AppGetControl(dialog, id), index);
        AppDispatchMessage(AnyWidget(dialog), id, EV_COMBO_PICKED);
    }

    std::string savedBank_;
    std::string savedFolder_;
};

TEST_F(MechJointLayoutDialogTest, ALibraryMaterialAndTheLengthFromTheSpacingAreCommitted)
{
    SetItemIntVar(VRMJ_n, 0, joint); // a new joint
    std::vector<std::string> lines;
    const int code = Run(
        [](kvDialog* dialog) {
            Click(dialog, 326);
            Pick(dialog, 624, 0); // Aluminum 2017-T4: nu from E and G
            EXPECT_EQ(Text(dialog, 1013), "0.318015");
            // The index counts from zero, so 1 gives the two fasteners checked after the commit.
            Pick(dialog, 627, 1); // two fasteners
            TypeLength(dialog, 1009, 30 * MM);
            TypeLength(dialog, 1004, 15 * MM);
            TypeLength(dialog, 1005, 15 * MM);
            TypeLength(dialog, 258, 30 * MM);
            // Emptied without a focus-out message, unlike the fields filled through Type, so the
            // blank is first met at OK. The length then comes from the spacing: 15 + 30 + 15 = 60
            // mm, stored as 0.06.
            AppEdit_SetText("", AppGetControl(dialog, 523));
            TypeLength(dialog, 1017, 6 * MM);
            Type(dialog, 1015, "5");
            Click(dialog, DLG_OK);
        },
        &lines);
    ASSERT_EQ(code, DLG_OK);
    char expected[96];
    // The unit label is looked up but the 60 is fixed, so the expected text needs millimetres as
    // the display unit.
    std::snprintf(expected, sizeof expected, "Length will be set according to spacing (60 %s)", GetUnitLabel(QC_LENGTH));
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << lines.size();
    Handle committed = GetCurrentItem(IT_MJOINT);
    ASSERT_NE(committed, nullptr);
    EXPECT_EQ(GetNthItem(0, IT_MJOINT), committed);
    EXPECT_NEAR(GetItemDoubleVar(VRMJ_Length, committed), 0.06, 1e-15);
    EXPECT_EQ(GetItemIntVar(committed, VRMJ_n), 2);
    EXPECT_STREQ(GetItemStringVar(VRMJ_FastMater, committed), "Aluminum 2017-T4");
    // Compared exactly: the stored ratio has to be the six-decimal figure the field showed.
    EXPECT_EQ(GetItemDoubleVar(VRMJ_nu, committed), 0.318015);
    EXPECT_NEAR(GetItemDoubleTblVar(VRMJ_d, committed, 1), 6 * MM, 1e-15) << "fastener 2 takes fastener 1's";
    EXPECT_NEAR(GetItemDoubleTblVar(VRMJ_p_n, committed, 0), 30 * MM, 1e-15);
    EXPECT_STREQ(GetItemStringVar(VRMJ_Lam1, committed), "skin");
}

// Ticking 1018 blanks the restraint field and unticking it brings 7.0 back, so the value must
// survive while the field is empty. The later edits are there only to be thrown away by Cancel.
TEST_F(MechJointLayoutDialogTest, CancelLeavesTheJointAndTheRotationConstraintKeepsTheRestraint)
{
    SetItemDoubleVar(7.0, VRMJ_C, joint);
    SetItemIntVar(VRMJ_rotation, 0, joint);
    const double length = GetItemDoubleVar(VRMJ_Length, joint);
    const int code = Run([](kvDialog* dialog) {
        EXPECT_EQ(DlgGetEditDouble(dialog, 1015, QC_MOMENT, FieldReport::Silent), 7.0);
        // Click only sends the notification and does not toggle the box, so the new state has to
        // be set first.
        AppSetCheck(dialog, 1018, 1);
        Click(dialog, 1018);
        EXPECT_EQ(Text(dialog, 1015), "");
        AppSetCheck(dialog, 1018, 0);
        Click(dialog, 1018);
        EXPECT_EQ(DlgGetEditDouble(dialog, 1015, QC_MOMENT, FieldReport::Silent), 7.0);
        Pick(dialog, 627, 3);
        TypeLength(dialog, 1009, 99 * MM);
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(code, DLG_CANCEL);
    EXPECT_EQ(GetCurrentItem(IT_MJOINT), joint);
    EXPECT_EQ(GetItemIntVar(joint, VRMJ_n), 1);
    EXPECT_EQ(GetItemDoubleVar(VRMJ_Width, joint), 0.03);
    EXPECT_EQ(GetItemDoubleVar(VRMJ_Length, joint), length);
    // A second joint here would mean that a working copy stayed in the store after Cancel.
    EXPECT_EQ(GetItemsOfType(IT_MJOINT).size(), 1u);
}

TEST_F(MechJointLayoutDialogTest, OkWithoutApplicableLaminatesSaysSoAndStaysOpen)
{
    for (Handle laminate : GetItemsOfType(IT_LAMINATE))
        DeleteStoreItem(laminate);
    SetCurrentItem(joint);
    std::vector<std::string> lines;
    bool stayedOpen = false;
    Run(
        [&stayedOpen](kvDialog* dialog) {
            Click(dialog, DLG_OK);
            // Read inside the driver, while the dialog still exists; an end code of 0 means that
            // OK has not ended it. The Cancel that follows is what lets Run return.
            stayedOpen = AppGetEndCode(dialog) == 0;
            Click(dialog, DLG_CANCEL);
        },
        &lines);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "No applicable laminates in the active case"), 2)
        << "at opening and at OK";
}

} // namespace
