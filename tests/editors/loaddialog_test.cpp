// Tests of the laminate load editor LOADDLG and its sub-dialogs, driven
// headlessly through their procedures: the working copy gets both load parts,
// the type change asks and resets, thermal and moisture loads move between
// the parts, the statistics are checked, the component fields follow the
// label table, and Cancel or a refused OK leave the case as it was.
#include "editors/editor_driver.h"
#include "support/messages.h"

#include "editors/editors.h"
#include "gui/gui.h"
#include "laminate/laminate.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace editor_driver;

// The components whose unset value is 0. Temperatures, moisture, dz, h and the coefficient of
// variation use DBL_MAX for "not given", so the tests check them separately.
constexpr int Components[] = {VRD_f1, VRD_f2, VRD_f3, VRD_q1, VRD_q2, VRD_m1, VRD_m2, VRD_m3};

// Every test starts with two loadings, "Shear" and "Biaxial", each with an empty constant and
// variable part. Biaxial is the one edited; Shear is there as a second loading whose name is
// taken.
class LoadDialogTest : public DialogTest {
protected:
    LoadDialogTest()
    {
        // The store has to exist before the loadings below can be created in it.
        InitStore();
        ResetUnitCategories();
        RegisterMainWindowTemplates();
        savedBank_ = AppSettings.DataBankDir;
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
        NewLoading("Shear", LOAD_FORCEM);
        // Made last and therefore current, which is how LOADDLG finds the loading to edit.
        loading = NewLoading("Biaxial", LOAD_FORCEM);
    }
    ~LoadDialogTest() override
    {
        // Answers that a failed test left unused would otherwise reply to questions of the next
        // one. The store goes last; the handle in loading is of no use after that.
        AppSetScriptedAnswers({});
        AppSettings.DataBankDir = savedBank_;
        ResetUnitCategories();
        FreeStore();
    }

    // A current loading of the type with both parts, all components 0.
    static Handle NewLoading(const char* name, int type, bool withParts = true)
    {
        Handle item = CreateStoreItem(IT_LOADING);
        SetItemStringVar(VRD_Name, item, name);
        SetItemIntVar(VRD_Type, type, item);
        if (withParts)
            for (int which : {LOAD_PART_CONSTANT, LOAD_PART_VARIABLE}) {
                // No parent is named: the parts come under the loading created just above, so
                // nothing else may be created in between.
                Handle part = CreateStoreItem(IT_LOADPART);
                SetItemIntVar(VRD_Part, which, part);
                ResetLoadPartComponents(part);
            }
        SetCurrentItem(item);
        return item;
    }

    // Finds a part by its stored number and not by position, so the order in which the parts were
    // made does not matter.
    static Handle Part(Handle of, int which)
    {
        return FindChildItemByIntVar(of, VRD_Part, IT_LOADPART, which);
    }

    // LOADDLG on the current loading.
    static int Run(Drivers drivers)
    {
        return RunEditor("LOADDLG", LoadDlgProc, 0, std::move(drivers));
    }

    // What this returns depends on the moment: the editor's working copy while LOADDLG is open,
    // the committed loading after OK, and the original one after Cancel. Ask again after each run
    // instead of keeping the handle.
    static Handle Stored()
    {
        return GetCurrentItem(IT_LOADING);
    }

    // Members are initialised before the constructor's body runs, so the texts are loaded by the
    // time the body creates the store and the loadings.
    TextTableLoaded texts;
    std::string savedBank_;
    Handle loading = nullptr;
};

// A radio button clicked as a person clicks it: checked, then the event.
void Choose(kvDialog* dialog, int id)
{
    // Setting the check sends no event, and the click alone would not set it. The editor thus sees
    // the button already checked, and must move the check back itself if the change is declined.
    AppSetCheck(dialog, id, 1);
    Click(dialog, id);
}

TEST_F(LoadDialogTest, TheWorkingCopyGetsBothPartsAndCancelLeavesTheLoadingWithout)
{
    // Current after this call, so the editor opens on a loading that has no parts at all.
    Handle bare = NewLoading("Bare", LOAD_FORCE0, false);
    const std::string before = StoredState();
    const std::string no = GetTxiText(TXI_GEN_DATAMARK_NO);
    EXPECT_EQ(Run({{"LOADDLG",
                    [&](kvDialog* dialog) {
                        Handle copy = GetCurrentItem(IT_LOADING);
                        // The editor works on a copy; the parts it adds belong to that copy and
                        // disappear with it on Cancel.
                        EXPECT_NE(copy, bare);
                        EXPECT_EQ(AppGetWindowTitle(dialog), "Laminate load specification");
                        EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 314)), "Bare");
                        for (int which : {LOAD_PART_CONSTANT, LOAD_PART_VARIABLE}) {
                            Handle part = Part(copy, which);
                            ASSERT_NE(part, nullptr) << which;
                            for (int var : Components)
                                EXPECT_EQ(GetItemDoubleVar(var, part), 0.0);
                            // DBL_MAX means no value. Zero could not serve for that, being a value
                            // a user may enter.
                            EXPECT_EQ(GetItemDoubleVar(VRD_dz, part), DBL_MAX);
                            EXPECT_EQ(GetItemDoubleVar(VRD_h, part), DBL_MAX);
                        }
                        // The four type buttons: 278 forces and moments, 279 normalized, 280
                        // forces with zero curvature, 281 strains. The loading is of the third
                        // kind.
                        const std::vector<std::pair<int, int>> buttons = {{278, 0}, {279, 0}, {280, 1}, {281, 0}};
                        for (auto [button, checked] : buttons)
                            EXPECT_EQ(DlgIsChecked(dialog, button), checked) << button;
                        for (int marker : {283, 285, 122, 1228, 332})
                            EXPECT_EQ(Text(dialog, marker), no) << marker;
                        // The constant part's dialog makes nothing of its own.
                        Click(dialog, 284);
                        Click(dialog, DLG_CANCEL);
                    }},
                   {"VARIABLE1DLG",
                    [](kvDialog* dialog) {
                        // Button 198 opens the constant part in the same dialog, so this driver
                        // runs again, nested in itself. There the button is disabled, which ends
                        // the nesting after one level.
                        if (Enabled(dialog, 198))
                            Click(dialog, 198);
                        Click(dialog, DLG_OK);
                    }}}),
              DLG_CANCEL);
    EXPECT_EQ(Stored(), bare);
    EXPECT_EQ(FirstChild(bare), nullptr);
    EXPECT_EQ(StoredState(), before);
}

TEST_F(LoadDialogTest, TypeChangeAsksWhenComponentsExistAndResetsBothPartsOnOk)
{
    MessageRecorder recorder;
    // Values in both parts, and a dz besides the components, so that a reset that misses a part or
    // a field shows up.
    SetItemDoubleVar(1e5, VRD_f1, Part(loading, LOAD_PART_VARIABLE));
    SetItemDoubleVar(12.0, VRD_m2, Part(loading, LOAD_PART_CONSTANT));
    SetItemDoubleVar(0.001, VRD_dz, Part(loading, LOAD_PART_CONSTANT));
    // One answer for each question expected. The third type change finds no components and must
    // not ask.
    AppSetScriptedAnswers({"cancel", "ok"});
    EXPECT_EQ(Run({{"LOADDLG",
                    [](kvDialog* dialog) {
                        EXPECT_EQ(Text(dialog, 283), GetTxiText(TXI_GEN_DATAMARK_YES));
                        Choose(dialog, 281);
                        EXPECT_EQ(GetItemIntVar(Stored(), VRD_Type), LOAD_FORCEM) << "answered cancel";
                        EXPECT_EQ(DlgIsChecked(dialog, 278), 1);
                        EXPECT_EQ(DlgIsChecked(dialog, 281), 0);
                        Choose(dialog, 281);
                        EXPECT_EQ(GetItemIntVar(Stored(), VRD_Type), LOAD_STRAINS);
                        EXPECT_EQ(DlgIsChecked(dialog, 281), 1);
                        EXPECT_EQ(Text(dialog, 283), GetTxiText(TXI_GEN_DATAMARK_NO));
                        Choose(dialog, 279); // no components left: no question
                        Click(dialog, DLG_OK);
                        // The type change has set the components to 0, so no variable load is left
                        // to accept.
                        EXPECT_EQ(AppGetClosedCode(dialog), 0) << "no variable load";
                        // Temperatures count as a load too: with 80 and 60 in the variable part,
                        // OK goes through although all components are 0.
                        Click(dialog, 286);
                        Click(dialog, DLG_OK);
                    }},
                   {"THERMALLOADDLG",
                    [](kvDialog* dialog) {
                        Type(dialog, 181, "80");
                        Type(dialog, 184, "60");
                        Choose(dialog, 341);
                        Click(dialog, DLG_OK);
                    }}}),
              DLG_OK);
    // The two questions are recorded along with the refusal, which makes three lines.
    EXPECT_EQ(recorder.Lines().size(), 3u);
    EXPECT_EQ(recorder.Lines().back(), "Variable load must be specified");
    Handle stored = Stored();
    // OK puts the working copy in place of the loading, so the results have to be read from the
    // new item and not through the old handle.
    EXPECT_NE(stored, loading);
    EXPECT_EQ(GetItemIntVar(stored, VRD_Type), LOAD_NORMALIZED);
    for (int which : {LOAD_PART_CONSTANT, LOAD_PART_VARIABLE}) {
        for (int var : Components)
            EXPECT_EQ(GetItemDoubleVar(var, Part(stored, which)), 0.0) << which;
        EXPECT_EQ(GetItemDoubleVar(VRD_dz, Part(stored, which)), DBL_MAX);
    }
    EXPECT_EQ(GetItemDoubleVar(VRD_tt, Part(stored, LOAD_PART_VARIABLE)), 80.0);
    EXPECT_EQ(GetItemDoubleVar(VRD_tb, Part(stored, LOAD_PART_VARIABLE)), 60.0);
}

TEST_F(LoadDialogTest, CancelAtAnyDepthAndRefusedOksLeaveTheCaseAsItWas)
{
    MessageRecorder recorder;
    // The specification refers to the loading by name and carries an old time. A commit must renew
    // that time, while Cancel and refused OKs must leave it at 1000.
    Handle spec = CreateStoreItem(IT_DESSPEC);
    SetItemStringVar(VRDS_Name, spec, "Design");
    SetItemTimeVar(VRDS_Time, spec, 1000);
    SetItemStrTblVar(VRDS_Loadings, spec, 0, "Biaxial");
    SetCurrentItem(loading);
    SetItemDoubleVar(40.0, VRD_tt, Part(loading, LOAD_PART_CONSTANT));
    SetItemDoubleVar(40.0, VRD_tb, Part(loading, LOAD_PART_CONSTANT));
    const std::string before = StoredState();
    // Sub-dialogs confirmed, then Cancel of the editor.
    EXPECT_EQ(Run({{"LOADDLG",
                    [](kvDialog* dialog) {
                        // Components, thermal load, moisture load and statistics in turn. Thermal
                        // and moisture loads share one dialog procedure and template, so one
                        // driver serves both.
                        for (int button : {284, 286, 123, 1227})
                            Click(dialog, button);
                        EXPECT_EQ(Text(dialog, 283), GetTxiText(TXI_GEN_DATAMARK_YES));
                        Choose(dialog, 280);
                        Click(dialog, DLG_CANCEL);
                    }},
                   {"VARIABLE1DLG",
                    [](kvDialog* dialog) {
                        Type(dialog, 258, "5000");
                        Click(dialog, DLG_OK);
                    }},
                   {"THERMALLOADDLG", [](kvDialog* dialog) { Click(dialog, DLG_OK); }},
                   {"LAMLOADSTATDLG", [](kvDialog* dialog) { Click(dialog, DLG_OK); }}}),
              DLG_CANCEL);
    EXPECT_EQ(StoredState(), before);
    EXPECT_EQ(Stored(), loading);

    // Refused OKs: the constant load alone, an empty name, a name another
    // loading bears; and a nested Cancel under an accepted constant part.
    EXPECT_EQ(Run({{"LOADDLG",
                    [](kvDialog* dialog) {
                        // The loading has 40 and 40 degrees in its constant part and nothing in
                        // the variable one, which is not enough for OK.
                        Click(dialog, DLG_OK);
                        EXPECT_EQ(AppGetClosedCode(dialog), 0);
                        // Gives the variable part a load, so that the following refusals can only
                        // come from the name.
                        Click(dialog, 284);
                        Type(dialog, 314, "");
                        Click(dialog, DLG_OK);
                        EXPECT_EQ(AppGetClosedCode(dialog), 0);
                        // The name of the other loading made by the fixture. References go by
                        // name, so two loadings may not share one.
                        Type(dialog, 314, "Shear");
                        Click(dialog, DLG_OK);
                        EXPECT_EQ(AppGetClosedCode(dialog), 0);
                        // Closes the editor the way the window's close button does. The result is
                        // MSG_CLOSE and not DLG_CANCEL, but the case must be restored just the
                        // same.
                        AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
                    }},
                   {"VARIABLE1DLG",
                    [](kvDialog* dialog) {
                        if (!Enabled(dialog, 198)) { // the constant part's
                            Type(dialog, 291, "7");
                            Click(dialog, DLG_OK);
                            return;
                        }
                        Type(dialog, 258, "5000");
                        Click(dialog, 198);
                        // The constant part's OK has already written into the working copy while
                        // the variable part's dialog is still open. Dropping the copy is what
                        // undoes it.
                        EXPECT_EQ(GetItemDoubleVar(VRD_m1, Part(Stored(), LOAD_PART_CONSTANT)), 7.0);
                        Click(dialog, DLG_OK);
                    }}}),
              MSG_CLOSE);
    EXPECT_EQ(StoredState(), before);
    EXPECT_EQ(Stored(), loading);
    const std::vector<std::string>& lines = recorder.Lines();
    // Counted one by one instead of comparing the whole list, so the wording for the duplicate
    // name is left open.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Variable load must be specified"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Object name must be given"), 1);

    // Committed, the design specification that names the loading follows.
    EXPECT_EQ(Run({{"LOADDLG",
                    [](kvDialog* dialog) {
                        Click(dialog, 284);
                        Click(dialog, DLG_OK);
                    }},
                   {"VARIABLE1DLG",
                    [](kvDialog* dialog) {
                        Type(dialog, 258, "5000");
                        Click(dialog, DLG_OK);
                    }}}),
              DLG_OK);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRD_f1, Part(Stored(), LOAD_PART_VARIABLE)), 5000.0);
    // The commit changed what the specification depends on, so its time has moved on from 1000.
    EXPECT_GT(GetItemTimeVar(VRDS_Time, spec), 1000);
}

TEST_F(LoadDialogTest, ThermalAndMoistureLoadsLiveInOnePart)
{
    MessageRecorder recorder;
    SetItemDoubleVar(1e4, VRD_f1, Part(loading, LOAD_PART_VARIABLE));
    SetItemDoubleVar(20.0, VRD_tt, Part(loading, LOAD_PART_CONSTANT));
    SetItemDoubleVar(20.0, VRD_tb, Part(loading, LOAD_PART_CONSTANT));
    // Lives in the test and is captured by reference, so the count carries on from one opening of
    // the dialog to the next.
    int opening = 0;
    EXPECT_EQ(Run({{"LOADDLG",
                    [](kvDialog* dialog) {
                        // Four openings of THERMALLOADDLG, two for the temperature and two for the
                        // moisture. The driver below tells them apart by counting.
                        for (int button : {286, 286, 123, 123})
                            Click(dialog, button);
                        Click(dialog, DLG_OK);
                    }},
                   {"THERMALLOADDLG",
                    [&opening](kvDialog* dialog) {
                        switch (opening++) {
                        case 0: // 20 and 20 in the constant part
                            EXPECT_EQ(AppGetWindowTitle(dialog), "Thermal loads");
                            // The literal is split because C is a hexadecimal digit and would
                            // otherwise be read as part of the escape before it.
                            EXPECT_EQ(Text(dialog, 180), "T_t (\xC2\xB0" "C)");
                            EXPECT_EQ(Text(dialog, 314), "Biaxial");
                            EXPECT_EQ(Text(dialog, 181), "20");
                            // Equal values at both faces are shown as one: box 198 is checked, the
                            // first field holds 20, and the second is empty and disabled.
                            EXPECT_EQ(Text(dialog, 184), "");
                            EXPECT_FALSE(Enabled(dialog, 184));
                            EXPECT_FALSE(Enabled(dialog, 183));
                            EXPECT_EQ(DlgIsChecked(dialog, 198), 1);
                            EXPECT_EQ(DlgIsChecked(dialog, 342), 1);
                            // Moves the load to the variable part. 342 is cleared by hand so that
                            // just one of the two part buttons is checked when OK reads them.
                            Choose(dialog, 341);
                            AppSetCheck(dialog, 342, 0);
                            Click(dialog, DLG_OK);
                            break;
                        case 1: // now in the variable part; a gradient
                            EXPECT_EQ(DlgIsChecked(dialog, 341), 1);
                            // Without the uniform box the second value must be entered separately.
                            // An empty or unreadable field keeps the dialog open, and 15 against
                            // the 20 above then makes the gradient.
                            AppSetCheck(dialog, 198, 0);
                            Click(dialog, 198);
                            EXPECT_TRUE(Enabled(dialog, 184));
                            Type(dialog, 184, "");
                            Click(dialog, DLG_OK);
                            EXPECT_EQ(AppGetClosedCode(dialog), 0);
                            EXPECT_EQ(AppGetFocusControl(dialog), AppGetControl(dialog, 184));
                            Type(dialog, 184, "abc");
                            Click(dialog, DLG_OK);
                            EXPECT_EQ(AppGetClosedCode(dialog), 0);
                            Type(dialog, 184, "15");
                            Click(dialog, DLG_OK);
                            break;
                        case 2: // moisture, in w%
                            EXPECT_EQ(AppGetWindowTitle(dialog), "Moisture loads");
                            EXPECT_EQ(Text(dialog, 183), "m_b (w%)");
                            // No moisture load exists yet, and the dialog then proposes the
                            // constant part.
                            EXPECT_EQ(DlgIsChecked(dialog, 342), 1);
                            Type(dialog, 181, "0.5");
                            Type(dialog, 184, "0.25");
                            Click(dialog, DLG_OK);
                            break;
                        // One field left empty was refused in the second opening; both empty is
                        // accepted and removes the load.
                        default: // both emptied: no moisture load at all
                            EXPECT_EQ(Text(dialog, 181), "0.5");
                            Type(dialog, 181, "");
                            Type(dialog, 184, "");
                            Click(dialog, DLG_OK);
                            break;
                        }
                    }}}),
              DLG_OK);
    EXPECT_EQ(recorder.Lines(), (std::vector<std::string>{GetTxiText(TXI_GEN_VALUE_NEEDED),
                                                          "T_b (\xC2\xB0" "C): 'abc' is not a valid number"}));
    Handle constant = Part(Stored(), LOAD_PART_CONSTANT), variable = Part(Stored(), LOAD_PART_VARIABLE);
    // The 20 degrees have moved, not been copied: the constant part is back at "not given" and not
    // at 0.
    EXPECT_EQ(GetItemDoubleVar(VRD_tt, constant), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRD_tb, constant), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRD_tt, variable), 20.0);
    EXPECT_EQ(GetItemDoubleVar(VRD_tb, variable), 15.0);
    for (Handle part : {constant, variable})
        for (int var : {VRD_mt, VRD_mb})
            EXPECT_EQ(GetItemDoubleVar(var, part), DBL_MAX);
}

TEST_F(LoadDialogTest, StatisticsAreCheckedAndShownByTheMarker)
{
    MessageRecorder recorder;
    // A variable load is needed for the editor's OK. The constant part stays without one, which
    // disables its half of the statistics dialog.
    SetItemDoubleVar(1e4, VRD_f1, Part(loading, LOAD_PART_VARIABLE));
    EXPECT_EQ(Run({{"LOADDLG",
                    [](kvDialog* dialog) {
                        Click(dialog, 1227);
                        EXPECT_EQ(Text(dialog, 1228), GetTxiText(TXI_GEN_DATAMARK_YES));
                        Click(dialog, DLG_OK);
                    }},
                   {"LAMLOADSTATDLG",
                    [](kvDialog* dialog) {
                        EXPECT_FALSE(Enabled(dialog, 402)) << "the constant part has no load";
                        EXPECT_FALSE(Enabled(dialog, 1231));
                        EXPECT_TRUE(Enabled(dialog, 1298));
                        EXPECT_FALSE(Enabled(dialog, 1300)) << "None";
                        EXPECT_EQ(AppCombo_Count(AppGetControl(dialog, 1298)), 5);
                        // Setting the index sends no event, so it is dispatched separately; in
                        // answer the dialog enables the coefficient field that "None" had
                        // disabled.
                        AppCombo_SetIndex(AppGetControl(dialog, 1298), 1);
                        AppDispatchMessage(AnyWidget(dialog), 1298, EV_COMBO_PICKED);
                        EXPECT_TRUE(Enabled(dialog, 1300));
                        // Missing, on the excluded lower bound, and above the upper one. The first
                        // gives a message of its own, the other two share the range message.
                        for (const char* text : {"", "0", "1.5"}) {
                            Type(dialog, 1300, text);
                            Click(dialog, DLG_OK);
                            EXPECT_EQ(AppGetClosedCode(dialog), 0) << text;
                            EXPECT_EQ(AppGetFocusControl(dialog), AppGetControl(dialog, 1300));
                        }
                        // The upper bound itself is allowed. The coefficient is stored as a
                        // fraction, 1 for 1, not as a percentage.
                        Type(dialog, 1300, "1");
                        Click(dialog, DLG_OK);
                    }}}),
              DLG_OK);
    EXPECT_EQ(recorder.Lines(),
              (std::vector<std::string>{"Value must be given", "Coefficient of variation must be > 0 and <= 1",
                                        "Coefficient of variation must be > 0 and <= 1"}));
    Handle variable = Part(Stored(), LOAD_PART_VARIABLE), constant = Part(Stored(), LOAD_PART_CONSTANT);
    EXPECT_EQ(GetItemIntVar(variable, VRD_Distribution), 1);
    EXPECT_EQ(GetItemDoubleVar(VRD_CoeffOfVar, variable), 1.0);
    EXPECT_EQ(GetItemIntVar(constant, VRD_Distribution), 0) << "None with an empty coefficient";
    EXPECT_EQ(GetItemDoubleVar(VRD_CoeffOfVar, constant), DBL_MAX);
}

// The component dialog of every load type and component set: the labels of
// the label table, the column units of its quantities, the fields shown in
// those units and enabled by the type, and the title.
TEST_F(LoadDialogTest, ComponentFieldsFollowTheLabelTableForEveryTypeAndSet)
{
    // One row of expectations per load type and component set. The values stored are the same in
    // all rows, so the differences in the fields come from the units, the type and the set.
    struct Case {
        int type, set;
        const char *inPlaneUnit, *bendingUnit; // defaults: N/m, Nm/m, MPa, %, 1/m
        const char *f1, *m1;                   // 1000 N/m and 10 Nm/m as shown
        bool bending, shear;
    };
    // In type 3 the 1000 and 10 are stresses in Pa and show as 0.001 and 1e-05 MPa; in type 4 the
    // 1000 is a strain and shows as 100000 %. With component set 1 the fields stay empty whatever
    // is stored.
    const Case cases[] = {
        {1, 0, "(N/m)", " ", "1000", "", false, false},       {1, 1, "(MPa)", " ", "", "", false, false},
        {2, 0, "(N/m)", "(Nm/m)", "1000", "10", true, true},  {2, 1, "(MPa)", "(MPa)", "", "", true, true},
        {3, 0, "(MPa)", "(MPa)", "0.001", "1e-05", true, true}, {3, 1, "(N/m)", "(Nm/m)", "", "", true, true},
        {4, 0, "(%)", "(1/m)", "100000", "10", true, false},  {4, 1, "(%)", "(%)", "", "", true, false},
    };
    const int labels[] = {181, 184, 187, 290, 292, 294, 296, 333, 288, 289};
    // Each pass overwrites the same loading. Both dialogs are cancelled, so it stays the current
    // one and its handle remains good for the next pass.
    for (const Case& c : cases) {
        const std::string what = "type " + std::to_string(c.type) + " set " + std::to_string(c.set);
        SetItemIntVar(VRD_Type, c.type, loading);
        Handle variable = Part(loading, LOAD_PART_VARIABLE);
        SetItemIntVar(VRD_Choice, c.set, variable);
        SetItemDoubleVar(1000.0, VRD_f1, variable);
        SetItemDoubleVar(10.0, VRD_m1, variable);
        Run({{"LOADDLG",
              [](kvDialog* dialog) {
                  Click(dialog, 284);
                  Click(dialog, DLG_CANCEL);
              }},
             {"VARIABLE1DLG", [&](kvDialog* dialog) {
                  // Indexed by load type; the empty text at the front stands for 0, as the types
                  // begin at 1.
                  const char* typeText[] = {"", GetTxiText(TXI_LOAD_FORCE0), GetTxiText(TXI_LOAD_FORCEMOM),
                                            GetTxiText(TXI_LOAD_NORMALIZED), GetTxiText(TXI_LOAD_STRAINS)};
                  EXPECT_EQ(AppGetWindowTitle(dialog),
                            std::string(typeText[c.type]) + " " + GetTxiText(TXI_LOAD_VARIABLE))
                      << what;
                  for (int control : labels) {
                      std::string expected = ""; // the template's text: no row
                      // The table ends with a row whose control is 0. A label without a row for
                      // this type and set is expected to be empty.
                      for (const LoadFieldLabelRow* row = LoadFieldLabel; row->control != 0; ++row)
                          if (row->control == control && row->loadType == c.type && row->componentSet == c.set) {
                              char text[64];
                              // A row without a quantity passes an empty string for the unit, so
                              // the call is the same whether or not the format has a place for it.
                              std::snprintf(text, sizeof text, row->format,
                                            row->quantity ? GetUnitLabel(QuantityCode(row->quantity)) : "");
                              expected = text;
                          }
                      EXPECT_EQ(Text(dialog, control), expected) << what << " label " << control;
                  }
                  // The units are compared with literal texts as well, since the loop above takes
                  // its expectation from the same table as the dialog and would follow an error in
                  // it. The third check goes through GetLoadFieldQuantity.
                  EXPECT_EQ(Text(dialog, 288), c.inPlaneUnit) << what;
                  EXPECT_EQ(Text(dialog, 289), c.bendingUnit) << what;
                  EXPECT_EQ(Text(dialog, 288), std::string("(") +
                                                   GetUnitLabel(QuantityCode(GetLoadFieldQuantity(288, c.set, c.type))) +
                                                   ")")
                      << what;
                  EXPECT_EQ(Text(dialog, 258), c.f1) << what;
                  EXPECT_EQ(Text(dialog, 291), c.m1) << what;
                  // The in-plane fields and labels are enabled in every case. The bending and
                  // shear ones depend on the type: zero curvature leaves out both groups, strains
                  // leave out shear alone.
                  for (int id : {258, 260, 267, 181, 184, 187})
                      EXPECT_TRUE(Enabled(dialog, id)) << what << " " << id;
                  for (int id : {291, 293, 295, 290, 292, 294})
                      EXPECT_EQ(Enabled(dialog, id), c.bending) << what << " " << id;
                  for (int id : {297, 334, 296, 333})
                      EXPECT_EQ(Enabled(dialog, id), c.shear) << what << " " << id;
                  Click(dialog, DLG_CANCEL);
              }}});
    }
}

TEST_F(LoadDialogTest, ComponentsAreStoredInSiAndPartsOfTheOtherSetKeepTheirs)
{
    MessageRecorder recorder;
    Handle variable = Part(loading, LOAD_PART_VARIABLE), constant = Part(loading, LOAD_PART_CONSTANT);
    SetItemIntVar(VRD_Type, LOAD_NORMALIZED, loading);
    // The constant part uses the other component set than the dialog's fields. Its stored values
    // must survive an OK in a dialog that shows none of them.
    SetItemIntVar(VRD_Choice, LOADING_B, constant);
    SetItemDoubleVar(3e6, VRD_f2, constant);
    SetItemDoubleVar(0.002, VRD_h, constant);
    // The variable part gets statistics, to show that they stay with a load and are cleared
    // together with it.
    SetItemIntVar(VRD_Distribution, 1, variable);
    SetItemDoubleVar(0.1, VRD_CoeffOfVar, variable);
    int opening = 0;
    EXPECT_EQ(Run({{"LOADDLG",
                    [](kvDialog* dialog) {
                        Click(dialog, 284);
                        Handle copy = GetCurrentItem(IT_LOADING);
                        Handle v = Part(copy, LOAD_PART_VARIABLE), c = Part(copy, LOAD_PART_CONSTANT);
                        // The fields are in MPa and the store in Pa: 50 becomes 50e6, -2.5 becomes
                        // -2.5e6 and 1e-3 becomes 1000.
                        EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRD_f1, v), 50e6);
                        EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRD_q1, v), -2.5e6);
                        EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRD_m3, v), 1000.0) << "1e-3 MPa";
                        EXPECT_EQ(GetItemIntVar(v, VRD_Distribution), 1);
                        EXPECT_EQ(GetItemDoubleVar(VRD_f2, c), 3e6) << "component set 1 kept";
                        EXPECT_EQ(GetItemDoubleVar(VRD_h, c), 0.002);
                        // The second opening empties every field. With no load left in the
                        // variable part, its components are 0 and its distribution and coefficient
                        // are reset too.
                        Click(dialog, 284);
                        for (int var : Components)
                            EXPECT_EQ(GetItemDoubleVar(var, Part(GetCurrentItem(IT_LOADING), LOAD_PART_VARIABLE)),
                                      0.0);
                        EXPECT_EQ(GetItemIntVar(Part(GetCurrentItem(IT_LOADING), LOAD_PART_VARIABLE),
                                                VRD_Distribution),
                                  0);
                        EXPECT_EQ(GetItemDoubleVar(VRD_CoeffOfVar,
                                                   Part(GetCurrentItem(IT_LOADING), LOAD_PART_VARIABLE)),
                                  DBL_MAX);
                        // What remains is the load of the constant part, which is not accepted
                        // alone; the test therefore leaves by Cancel.
                        Click(dialog, DLG_OK);
                        EXPECT_EQ(AppGetClosedCode(dialog), 0);
                        Click(dialog, DLG_CANCEL);
                    }},
                   {"VARIABLE1DLG",
                    [&opening](kvDialog* dialog) {
                        if (!Enabled(dialog, 198)) { // the constant part, component set 1
                            EXPECT_EQ(AppGetWindowTitle(dialog), std::string(GetTxiText(TXI_LOAD_NORMALIZED)) +
                                                                     " " + GetTxiText(TXI_LOAD_CONSTANT));
                            // Empty although f2 holds 3e6, since these fields do not show
                            // component set 1. The empty fields must not be stored as zeros over
                            // it, even after the units dialog has refreshed them.
                            for (int field : {258, 260, 267, 291, 293, 295, 297, 334})
                                EXPECT_EQ(Text(dialog, field), "") << field;
                            Click(dialog, 155);
                            Click(dialog, DLG_OK);
                            return;
                        }
                        // The constant part has returned above, so this counts the variable part's
                        // openings alone.
                        if (opening++ == 0) {
                            // A decimal comma is refused like any other text that is not a number,
                            // instead of being cut off to 1.
                            for (const char* text : {"abc", "1,5"}) {
                                Type(dialog, 258, text);
                                Click(dialog, DLG_OK);
                                EXPECT_EQ(AppGetClosedCode(dialog), 0);
                                EXPECT_EQ(AppGetFocusControl(dialog), AppGetControl(dialog, 258));
                            }
                            Type(dialog, 258, "50"); // MPa
                            Type(dialog, 297, "-2.5");
                            Type(dialog, 295, "1e-3");
                            // Opens the constant part while the three values are typed but not yet
                            // stored; they have to be still there for the OK that follows.
                            Click(dialog, 198);
                            Click(dialog, DLG_OK);
                            return;
                        }
                        EXPECT_EQ(Text(dialog, 258), "50");
                        for (int field : {258, 260, 267, 291, 293, 295, 297, 334})
                            Type(dialog, field, "");
                        Click(dialog, DLG_OK);
                    }},
                   {"UNITSDIALOG", [](kvDialog* dialog) { Click(dialog, DLG_OK); }}}),
              DLG_CANCEL);
    EXPECT_EQ(recorder.Lines(), (std::vector<std::string>{"sig\xC2\xB0_x: 'abc' is not a valid number",
                                                          "sig\xC2\xB0_x: '1,5' is not a valid number",
                                                          "Variable load must be specified"}));
    EXPECT_EQ(Stored(), loading);
}

TEST_F(LoadDialogTest, UnitsShowTheComponentsAgainAndUnusedFieldsStoreZero)
{
    Handle variable = Part(loading, LOAD_PART_VARIABLE);
    SetItemDoubleVar(1000.0, VRD_f1, variable);
    const Driver openComponents = [](kvDialog* dialog) {
        Click(dialog, 284);
        Click(dialog, DLG_OK);
    };
    EXPECT_EQ(Run({{"LOADDLG", openComponents},
                   {"VARIABLE1DLG",
                    [](kvDialog* dialog) {
                        // Typed in N/m but not stored. The change of units must convert this text
                        // along with the stored value: 500 N/m becomes 0.5 kN/m and 1000 N/m
                        // becomes 1.
                        Type(dialog, 260, "500");
                        Click(dialog, 155);
                        EXPECT_EQ(Text(dialog, 288), "(kN/m)");
                        EXPECT_EQ(Text(dialog, 258), "1");
                        EXPECT_EQ(Text(dialog, 260), "0.5");
                        Click(dialog, DLG_OK);
                    }},
                   {"UNITSDIALOG",
                    [](kvDialog* dialog) {
                        kvWidget* categories = AppGetControl(dialog, 255);
                        const std::string name = GetTxiText(UnitCategories[FindUnitCategory("forcelam")].nameText);
                        const std::vector<std::string> rows = DlgGetListStrings(categories);
                        const auto row = std::find(rows.begin(), rows.end(), name);
                        // Leaves the driver if the category is not listed, since the row index
                        // below would then be past the end.
                        ASSERT_NE(row, rows.end());
                        AppListBox_Select(static_cast<int>(row - rows.begin()), categories);
                        AppDispatchMessage(AnyWidget(dialog), 255, EV_SELECTION);
                        AppListBox_Select(1, AppGetControl(dialog, 155)); // kN/m
                        AppDispatchMessage(AnyWidget(dialog), 155, EV_SELECTION);
                        Click(dialog, DLG_OK);
                    }}}),
              DLG_OK);
    // The unit changes the display and not the store: 1 and 0.5 kN/m go back as 1000 and 500 N/m.
    EXPECT_EQ(GetItemDoubleVar(VRD_f1, Part(Stored(), LOAD_PART_VARIABLE)), 1000.0);
    EXPECT_EQ(GetItemDoubleVar(VRD_f2, Part(Stored(), LOAD_PART_VARIABLE)), 500.0);

    // Forces with zero curvature: the bending and shear fields are empty and
    // disabled, and OK stores 0 for them.
    SetItemIntVar(VRD_Type, LOAD_FORCE0, Stored());
    // Values left in components that this type does not use. The dialog hides them, and OK must
    // clear them instead of carrying them along.
    SetItemDoubleVar(5.0, VRD_m1, Part(Stored(), LOAD_PART_VARIABLE));
    SetItemDoubleVar(2.0, VRD_q2, Part(Stored(), LOAD_PART_VARIABLE));
    EXPECT_EQ(Run({{"LOADDLG", openComponents},
                   {"VARIABLE1DLG",
                    [](kvDialog* dialog) {
                        EXPECT_EQ(Text(dialog, 291), "");
                        EXPECT_EQ(Text(dialog, 334), "");
                        Click(dialog, DLG_OK);
                    }}}),
              DLG_OK);
    EXPECT_EQ(GetItemDoubleVar(VRD_m1, Part(Stored(), LOAD_PART_VARIABLE)), 0.0);
    EXPECT_EQ(GetItemDoubleVar(VRD_q2, Part(Stored(), LOAD_PART_VARIABLE)), 0.0);
    EXPECT_EQ(GetItemDoubleVar(VRD_f1, Part(Stored(), LOAD_PART_VARIABLE)), 1000.0);
}

TEST_F(LoadDialogTest, ModifyAndNewOpenTheLoadEditor)
{
    std::string shown;
    // RunDriven installs the drivers around any call, so this goes through the program's own entry
    // point for changing an item and not straight to the dialog procedure.
    EXPECT_EQ(RunDriven({{"LOADDLG",
                          [&shown](kvDialog* dialog) {
                              shown = AppEdit_GetText(AppGetControl(dialog, 314));
                              Click(dialog, DLG_CANCEL);
                          }}},
                        [] { return ModifyItemOfType(nullptr, -1, IT_LOADING); }),
              DLG_CANCEL);
    EXPECT_EQ(shown, "Biaxial");

    EXPECT_EQ(RunDriven({{"LOADDLG",
                          [](kvDialog* dialog) {
                              EXPECT_EQ(DlgIsChecked(dialog, 278), 1) << "forces and moments for a new loading";
                              Type(dialog, 314, "Uniaxial");
                              Click(dialog, 284);
                              Click(dialog, DLG_OK);
                          }},
                         {"VARIABLE1DLG",
                          [](kvDialog* dialog) {
                              Type(dialog, 258, "1000");
                              Click(dialog, DLG_OK);
                          }}},
                        [] { return NewObject(nullptr, IT_LOADING); }),
              1);
    Handle created = Stored();
    EXPECT_STREQ(GetItemStringVar(VRD_Name, created), "Uniaxial");
    EXPECT_EQ(GetItemDoubleVar(VRD_f1, Part(created, LOAD_PART_VARIABLE)), 1000.0);
    EXPECT_EQ(GetItemCount(IT_LOADING), 3);
}

} // namespace
