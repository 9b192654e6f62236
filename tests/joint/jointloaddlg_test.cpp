// The joint load dialogs JOINTLOADDLG and JOINTLOADSPECDLG, driven headless
// through their procedures: the length fields that allow two given lengths,
// the load fields of each support case, the checks of OK, the commit into the
// stored joint load, and Cancel leaving it as it was.
#include "laminate/laminate_fixture.h"
#include "joint/dialog_driver.h"
#include "support/messages.h"

#include "casefile/casefile.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "joint/joint.h"

#include <cfloat>
#include <cstdio>
#include <functional>
#include <map>

namespace {

using namespace jointdialogs;

// Each test starts with one stored joint load, "Pull", of type JLT_BC3. Run shows the outer
// dialog, and a click on its control 776 opens JOINTLOADSPECDLG from within it. Both dialogs reach
// their drivers through the same dialogShown hook, so one map scripts both levels, and the outcome
// is then read back from the item store.
class JointLoadDialogTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        // AppSettings is global, so the directory is kept here and put back by TearDown.
        savedBank_ = AppSettings.DataBankDir;
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
        AppRegisterDialogTemplates(JointLoadTemplates);
        load = CreateStoreItem(IT_JOINTLOAD);
        SetItemStringVar(VRJL_Name, load, "Pull");
        SetItemIntVar(VRJL_Type, JLT_BC3, load);
    }
    void TearDown() override
    {
        // Clears all hooks at once, which also covers a Run that was left before its own reset; no
        // driver can then fire in a later test.
        AppHooks = AppHookTable();
        AppSettings.DataBankDir = savedBank_;
        LaminateTest::TearDown();
    }

    // Runs JOINTLOADDLG on the current joint load; each dialog shown is driven
    // by the driver of its template (a dialog without one is closed).
    static int Run(std::map<std::string, Driver> drivers)
    {
        // The hook keeps its own copy of the map. Drivers that capture by reference point at
        // locals of the test, which stay alive until Run returns.
        AppHooks.dialogShown = [drivers](kvDialog* dialog) {
            const auto driver = drivers.find(dialog->templateName);
            if (driver != drivers.end())
                driver->second(dialog);
            else
                AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
        };
        // The result is the code the outer dialog closed with, so its driver has to finish with
        // DLG_OK or DLG_CANCEL.
        const int code = AppRunDialog(nullptr, "JOINTLOADDLG", HandleJointLoadDlg, IT_JOINTLOAD);
        AppHooks.dialogShown = nullptr;
        return code;
    }

    // Looks the load up by position instead of reusing `load`, so a test need not assume that OK
    // keeps the same handle.
    static Handle Stored() { return GetNthItem(0, IT_JOINTLOAD); }

    Handle load = nullptr;
    std::string savedBank_;
};

} // namespace

// Takes OK through its checks one at a time. PressOk returns the messages raised; a refused press
// leaves the dialog open for the next entry, and an empty list means the values were accepted.
TEST_F(JointLoadDialogTest, TwoLengthsAndALoadAreStoredAndCommitted)
{
    const std::string no = GetTxiText(TXI_GEN_DATAMARK_NO);
    const std::string yes = GetTxiText(TXI_GEN_DATAMARK_YES);
    const int code = Run({{"JOINTLOADDLG",
                           [&](kvDialog* dialog) {
                               EXPECT_EQ(AppGetWindowTitle(dialog), "Joint load and boundary condition specification");
                               // Button 773 goes with JLT_BC3, the type SetUp stored; the next
                               // test clicks 771 and gets JLT_BC1.
                               EXPECT_TRUE(DlgIsChecked(dialog, 773));
                               EXPECT_EQ(AppGetText(AppGetControl(dialog, 777)), no);
                               // The click returns after the inner dialog has closed, so control
                               // 777 can be compared straight away: "no" before the lengths and
                               // loads are given, "yes" after.
                               Click(dialog, 776);
                               EXPECT_EQ(AppGetText(AppGetControl(dialog, 777)), yes);
                               Click(dialog, DLG_OK);
                           }},
                          {"JOINTLOADSPECDLG", [](kvDialog* dialog) {
                               EXPECT_EQ(AppGetText(AppGetControl(dialog, 314)), "Pull");
                               Enter(dialog, 778, 0.3, QC_LENGTH);
                               // One given length still leaves all four fields open; the second
                               // one, entered in 784 below, locks the other two.
                               for (int id : {778, 784, 788, 792})
                                   EXPECT_TRUE(Enabled(dialog, id)) << id;
                               EXPECT_EQ(PressOk(dialog), Lines{"Length must be specified"});
                               // The comparison is strict: with both lengths at 0.3 the value is
                               // refused, and 0.1 passes.
                               Enter(dialog, 784, 0.3, QC_LENGTH);
                               EXPECT_FALSE(Enabled(dialog, 788));
                               EXPECT_FALSE(Enabled(dialog, 792));
                               EXPECT_EQ(PressOk(dialog), Lines{"L_1 must be less than L_tot"});
                               Enter(dialog, 784, 0.1, QC_LENGTH);
                               EXPECT_EQ(PressOk(dialog), Lines{"Load must be specified"});
                               Enter(dialog, 796, 1000.0, QC_FORCELAM);
                               EXPECT_EQ(PressOk(dialog), Lines{});
                           }}});
    EXPECT_EQ(code, DLG_OK);
    Handle stored = Stored();
    ASSERT_NE(stored, nullptr);
    // A count of one shows that the commit leaves no second joint load behind.
    EXPECT_EQ(GetItemsOfType(IT_JOINTLOAD).size(), 1u);
    EXPECT_NEAR(GetItemDoubleVar(VRJL_L_tot, stored), 0.3, 1e-12);
    EXPECT_NEAR(GetItemDoubleVar(VRJL_L_1, stored), 0.1, 1e-12);
    // Lengths that were not given stay at the undefined marker DBL_MAX, whereas loads left blank
    // are committed as 0.0.
    EXPECT_EQ(GetItemDoubleVar(VRJL_L_2, stored), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRJL_L_c, stored), DBL_MAX);
    EXPECT_NEAR(GetItemDoubleVar(VRJL_N_x_r, stored), 1000.0, 1e-9);
    for (int var : {VRJL_N_xy_r, VRJL_Q_x_r, VRJL_M_x_r})
        EXPECT_EQ(GetItemDoubleVar(var, stored), 0.0);
    EXPECT_EQ(GetItemIntVar(stored, VRJL_Type), JLT_BC3);
}

// JLT_BC1 opens load fields 796 and 800 only, and any two lengths lock the rest: here 784 and 788
// shut 778 and 792 until 788 is cleared.
TEST_F(JointLoadDialogTest, SupportCasesChooseTheLoadsAndTheFreeLengthsExcludeTheTotal)
{
    const int code = Run({{"JOINTLOADDLG",
                           [](kvDialog* dialog) {
                               Click(dialog, 771);
                               EXPECT_TRUE(DlgIsChecked(dialog, 771));
                               EXPECT_FALSE(DlgIsChecked(dialog, 773));
                               Click(dialog, 776);
                               Click(dialog, DLG_OK);
                           }},
                          {"JOINTLOADSPECDLG", [](kvDialog* dialog) {
                               EXPECT_TRUE(Enabled(dialog, 796));
                               EXPECT_TRUE(Enabled(dialog, 800));
                               EXPECT_FALSE(Enabled(dialog, 804));
                               EXPECT_FALSE(Enabled(dialog, 807));
                               Enter(dialog, 784, 0.1, QC_LENGTH);
                               Enter(dialog, 788, 0.2, QC_LENGTH);
                               EXPECT_FALSE(Enabled(dialog, 778));
                               EXPECT_FALSE(Enabled(dialog, 792));
                               Clear(dialog, 788);
                               EXPECT_TRUE(Enabled(dialog, 778));
                               Enter(dialog, 788, 0.2, QC_LENGTH);
                               // A negative load is a load.
                               Enter(dialog, 800, -1.0, QC_FORCELAM);
                               // Field 796 is still blank, so one load is enough for OK.
                               EXPECT_EQ(PressOk(dialog), Lines{});
                           }}});
    EXPECT_EQ(code, DLG_OK);
    EXPECT_EQ(GetItemIntVar(Stored(), VRJL_Type), JLT_BC1);
    EXPECT_NEAR(GetItemDoubleVar(VRJL_N_xy_r, Stored()), -1.0, 1e-12);
    EXPECT_EQ(GetItemDoubleVar(VRJL_L_tot, Stored()), DBL_MAX);
}

// The inner driver runs twice, once cancelled at its own level and once accepted but then dropped
// by the outer Cancel. Both ways must leave the stored load untouched.
TEST_F(JointLoadDialogTest, CancelAtEitherLevelLeavesTheJointLoadAsItWas)
{
    SetItemDoubleVar(0.25, VRJL_input_L_tot, load);
    SetItemDoubleVar(0.25, VRJL_L_tot, load);
    const int code = Run({{"JOINTLOADDLG",
                           [](kvDialog* dialog) {
                               Click(dialog, 776); // the length dialog, cancelled
                               Click(dialog, 772);
                               Click(dialog, 776); // the length dialog, OK
                               Click(dialog, DLG_CANCEL);
                           }},
                          {"JOINTLOADSPECDLG", [](kvDialog* dialog) {
                               EXPECT_EQ(DlgGetEditDouble(dialog, 778, QC_LENGTH, FieldReport::Silent), 0.25);
                               Enter(dialog, 792, 0.1, QC_LENGTH);
                               Enter(dialog, 807, 5.0, QC_MOMENTLAM);
                               // The type tells the two openings apart: JLT_BC3 at first, changed
                               // by the click on 772 before the second.
                               if (GetItemIntVar(GetCurrentItem(IT_JOINTLOAD), VRJL_Type) == JLT_BC3)
                                   Click(dialog, DLG_CANCEL);
                               else
                                   EXPECT_EQ(PressOk(dialog), Lines{});
                           }}});
    EXPECT_EQ(code, DLG_CANCEL);
    EXPECT_EQ(Stored(), load);
    EXPECT_EQ(GetItemsOfType(IT_JOINTLOAD).size(), 1u);
    EXPECT_EQ(GetItemIntVar(load, VRJL_Type), JLT_BC3);
    // SetUp never sets this length or the moment below, so DBL_MAX shows that neither 0.1 nor 5.0
    // got through.
    EXPECT_EQ(GetItemDoubleVar(VRJL_L_c, load), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRJL_M_x_r, load), DBL_MAX);

    // A support case the dialogs do not know is refused before the lengths.
    SetItemIntVar(VRJL_Type, 7, load);
    Lines lines;
    // The recorder lives only inside the driver, so its lines are copied out before the dialog is
    // cancelled and compared once Run is over.
    Run({{"JOINTLOADDLG", [&](kvDialog* dialog) {
              MessageRecorder messages;
              Click(dialog, 776);
              lines = messages.Lines();
              Click(dialog, DLG_CANCEL);
          }}});
    EXPECT_EQ(lines, Lines{"This joint load type has not been implemented yet."});
}
