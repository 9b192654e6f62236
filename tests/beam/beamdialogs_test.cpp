// The cross-section editor, its lay-out dialogs and the beam load dialogs,
// driven headless through their procedures: the type radios and data marks,
// the suitable-laminate checks, the derived member of each dimension pair and
// the thin-wall checks, the point-load positions that follow the beam length,
// the axial displacement that becomes a strain, and Cancel leaving the stored
// objects as they were.
#include "beam_fixture.h"

#include "beam/beamdlg_internal.h"
#include "beam/beam_internal.h"
#include "support/messages.h"

#include "casefile/casefile.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"

#include <cfloat>
#include <cstdio>
#include <functional>
#include <map>

namespace {

using Driver = std::function<void(kvDialog*)>;
using Lines = std::vector<std::string>;

// Sends the click event alone and leaves the check state as it is. A radio or box whose state the
// procedure reads must be set first, as Check does.
void Click(kvDialog* dialog, int id)
{
    AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED);
}

// Sets a check box or radio button as a person's click does, then clicks.
void Check(kvDialog* dialog, int id, bool on)
{
    // The state goes in before the click, because the event carries no state of its own and the
    // procedure reads the control when it handles it.
    AppSetCheck(dialog, id, on);
    Click(dialog, id);
}

// Types the SI value in the field's display unit and leaves the field.
void Enter(kvDialog* dialog, int id, double value, int quantity)
{
    // Setting the text fills the control; the focus-out event after it stands for leaving the
    // field, on which the tests expect partner fields to be updated. Twelve digits keep rounding
    // small: 0.05 m is typed as "50" when the display unit is mm.
    char text[64];
    std::snprintf(text, sizeof text, "%.12g", ConvertToUnit(quantity, value));
    AppEdit_SetText(text, AppGetControl(dialog, id));
    AppDispatchMessage(AnyWidget(dialog), id, EV_EDIT_FOCUS_OUT);
}

// Like Enter but without number formatting or unit conversion, so a test can leave a field empty
// or put in text that is no plain number, such as "x" or "2 m".
void Type(kvDialog* dialog, int id, const char* text)
{
    AppEdit_SetText(text, AppGetControl(dialog, id));
    AppDispatchMessage(AnyWidget(dialog), id, EV_EDIT_FOCUS_OUT);
}

bool Enabled(kvDialog* dialog, int id)
{
    return AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, id)));
}

// Reads the field back in SI units, the inverse of Enter. The quantity must match what the field
// holds at that moment: field 895 of the axial page is read as a force, a displacement or a strain
// depending on the radio chosen. The silent mode keeps the read itself from reporting a bad value.
double Field(kvDialog* dialog, int id, QuantityCode quantity = QC_LENGTH)
{
    return DlgGetEditDouble(dialog, id, quantity, FieldReport::Silent);
}

// The text exactly as displayed, for labels, data marks and checks of the display unit, where
// Field would hide the unit by converting.
std::string Text(kvDialog* dialog, int id)
{
    return AppGetText(AppGetControl(dialog, id));
}

// With nothing selected the result is an empty string, so a comparison fails normally instead of
// throwing on an empty optional.
std::string ComboText(kvDialog* dialog, int id)
{
    return AppCombo_GetText(AppGetControl(dialog, id)).value_or("");
}

// The recorder lives for this one click, so the result holds the messages of that click and none
// from earlier steps. An empty result means the action was accepted without complaint.
Lines Press(kvDialog* dialog, int id)
{
    MessageRecorder messages;
    Click(dialog, id);
    return messages.Lines();
}

// Setting the index and sending the pick event are separate steps; the event is what tells the
// dialog procedure to recompute fields that depend on the chosen item.
void Pick(kvDialog* dialog, int combo, int index)
{
    AppCombo_SetIndex(AppGetControl(dialog, combo), index);
    AppDispatchMessage(AnyWidget(dialog), combo, EV_COMBO_PICKED);
}

// Factor from millimetres to the SI metres held in the store: 50 * mm is 0.05.
constexpr double mm = 1e-3;

// Runs the modal beam dialogs without a person. A test gives Run a map from template name to
// driver; a driver presses buttons, and a button that opens a second dialog runs that dialog's
// driver before the click returns. Code after such a click can therefore check what the inner
// dialog left behind. Every driver has to end its dialog with OK or Cancel.
class BeamDialogTest : public BeamTest {
protected:
    void SetUp() override
    {
        BeamTest::SetUp();
        // Saved before it is overwritten with the test keyword directory; TearDown puts it back,
        // since AppSettings is shared by the whole test program.
        savedBank_ = AppSettings.DataBankDir;
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
        RegisterBeamDialogs();
    }
    void TearDown() override
    {
        // Back to a default hook table, so that no hook set during a test can run in the next one.
        AppHooks = AppHookTable();
        AppSettings.DataBankDir = savedBank_;
        BeamTest::TearDown();
    }

    // Runs the dialog on the current object; each dialog shown is driven by
    // the driver of its template (one without a driver is closed).
    static int Run(const char* name, DialogProc proc, intptr_t value, std::map<std::string, Driver> drivers)
    {
        // One hook serves outer and nested dialogs alike and picks the driver by template name.
        // The map is captured by value, so the hook owns its copy. Closing a dialog that has no
        // driver keeps the modal run from waiting for input that never comes.
        AppHooks.dialogShown = [drivers](kvDialog* dialog) {
            const auto driver = drivers.find(dialog->templateName);
            if (driver != drivers.end())
                driver->second(dialog);
            else
                AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
        };
        const int code = AppRunDialog(nullptr, name, proc, value);
        // The drivers often hold references to locals of the test, so the hook is dropped as soon
        // as the dialog has ended.
        AppHooks.dialogShown = nullptr;
        return code;
    }

    // Edits the current cross section, which is the one Section created last, and returns the end
    // code, DLG_OK or DLG_CANCEL in these tests.
    static int RunSection(std::map<std::string, Driver> drivers)
    {
        return Run("CROSSECDLG", CrossSectionDlgProc, IT_CROSSEC, std::move(drivers));
    }

    // Edits the current beam, so Beam must have been called first. Pages such as BEAMVLOADDLG and
    // BEAMALOADDLG need their own entry in the map.
    static int RunBeam(std::map<std::string, Driver> drivers)
    {
        return Run("BEAMLOADDLG", BeamLoadDlgProc, IT_BEAM, std::move(drivers));
    }

    // A laminate of the given lay-up class text (no layers).
    static Handle Classified(const char* name, const std::string& text)
    {
        // The class text is written directly instead of being derived from layers, so a test can
        // choose any combination of classes for the suitability checks.
        Handle laminate = MakeLaminate(name);
        SetItemStringVar(VRL_LayUpClassif, laminate, text.c_str());
        return laminate;
    }

    std::string savedBank_;
};

// The type radios of the section editor. 847 is the one checked for a section of type CS_NONE, 871
// leads to the circular lay-out and 1353 gives CS_STIFF_T.
constexpr int TypeRadioIds[11] = {847, 871, 849, 850, 851, 1349, 1353, 1351, 1352, 1350, 1401};

} // namespace

// Accepts a circular lay-out in the inner dialog and then cancels the outer one. The inner OK
// writes to a working copy, so the outer Cancel must still discard everything.
TEST_F(BeamDialogTest, ANewSectionGetsItsLayoutAndCancelLeavesTheStoredOneAsItWas)
{
    Wall("W2", 8); // 2 mm
    Handle stored = Section(CS_NONE, nullptr, nullptr, {});
    const std::string no = GetTxiText(TXI_GEN_DATAMARK_NO), yes = GetTxiText(TXI_GEN_DATAMARK_YES);
    const int code = RunSection(
        {{"CROSSECDLG",
          [&](kvDialog* dialog) {
              EXPECT_EQ(AppGetWindowTitle(dialog), "Beam/stiffener cross section specification");
              EXPECT_TRUE(DlgIsChecked(dialog, 847));
              for (int id : TypeRadioIds)
                  EXPECT_TRUE(Enabled(dialog, id)) << id;
              EXPECT_EQ(Text(dialog, 795), no);
              EXPECT_EQ(Text(dialog, 332), no);
              // AppSetCheck changes one control, so the old radio is cleared by hand. Exactly one
              // type is then marked when 793 reads the choice.
              AppSetCheck(dialog, 847, 0);
              AppSetCheck(dialog, 871, 1);
              Click(dialog, 793);
              EXPECT_EQ(Text(dialog, 795), yes);
              // Once a lay-out exists the type is fixed: the other ten radios are locked, because
              // the stored dimensions belong to the circular type.
              for (int id : TypeRadioIds)
                  EXPECT_EQ(Enabled(dialog, id), id == 871) << id;
              // The editor makes its working copy the current item, and the original is left aside
              // until OK or Cancel.
              EXPECT_NE(GetCurrentItem(IT_CROSSEC), stored);
              Click(dialog, DLG_CANCEL);
          }},
         {"CSCIRLAYOUTDLG", [](kvDialog* dialog) {
              EXPECT_EQ(Text(dialog, 314), "S");
              // The section names no laminate, yet the combo already shows the case's one wall
              // laminate.
              EXPECT_EQ(ComboText(dialog, 797), "W2");
              // Entering the outer diameter locks the inner one and derives it from the wall on
              // both sides: 50 - 2 * 2 = 46 mm.
              Enter(dialog, 862, 50 * mm, QC_LENGTH);
              EXPECT_FALSE(Enabled(dialog, 858));
              EXPECT_NEAR(Field(dialog, 858), 46 * mm, 1e-12);
              // Emptying the entered member releases its partner and clears the derived value, so
              // either of the two can be entered next.
              Type(dialog, 862, "");
              EXPECT_TRUE(Enabled(dialog, 858));
              EXPECT_EQ(Text(dialog, 858), "");
              EXPECT_EQ(Press(dialog, DLG_OK), Lines{"Dimensions must be specified."});
              Enter(dialog, 862, 50 * mm, QC_LENGTH);
              EXPECT_EQ(Press(dialog, DLG_OK), Lines{});
          }}});
    EXPECT_EQ(code, DLG_CANCEL);
    // After Cancel the working copy is gone from the store and the original handle is current
    // again.
    EXPECT_EQ(GetItemsOfType(IT_CROSSEC), std::vector<Handle>{stored});
    EXPECT_EQ(GetCurrentItem(IT_CROSSEC), stored);
    EXPECT_EQ(GetItemIntVar(stored, VRCS_Type), CS_NONE);
    // DBL_MAX marks a double that was never set. The accepted 50 and 46 mm must not have reached
    // the original.
    for (int var : {VRCS_ao, VRCS_ai, VRCS_input_ao})
        EXPECT_EQ(GetItemDoubleVar(var, stored), DBL_MAX);
    EXPECT_TRUE(TextOf(VRCS_lm1, stored).empty());
}

TEST_F(BeamDialogTest, OkCommitsACompleteLayoutAndRefusesAnIncompleteOne)
{
    Wall("W2", 8);
    // Gives the effective outer diameter but no entered value and no inner diameter, so the
    // section has a type and a laminate while its lay-out is incomplete.
    Handle stored = Section(CS_CIRCULAR, "W2", nullptr, {{VRCS_ao, 50 * mm}});
    int commits = 0;
    const int code = RunSection({{"CROSSECDLG",
                                  [&](kvDialog* dialog) {
                                      EXPECT_EQ(Press(dialog, DLG_OK), Lines{"Lay-out must be specified"});
                                      // An end code of 0 means the dialog is still open, so the
                                      // refused OK can be followed by a visit to the lay-out and a
                                      // second OK.
                                      EXPECT_EQ(AppGetEndCode(dialog), 0);
                                      Click(dialog, 793);
                                      ++commits;
                                      EXPECT_EQ(Press(dialog, DLG_OK), Lines{});
                                  }},
                                 {"CSCIRLAYOUTDLG", [](kvDialog* dialog) {
                                      // The stored a_o was never entered: the field starts empty.
                                      EXPECT_EQ(Text(dialog, 862), "");
                                      // The pair also works from the inside out: 46 + 2 * 2 = 50
                                      // mm.
                                      Enter(dialog, 858, 46 * mm, QC_LENGTH);
                                      EXPECT_NEAR(Field(dialog, 862), 50 * mm, 1e-12);
                                      EXPECT_EQ(Press(dialog, DLG_OK), Lines{});
                                  }}});
    EXPECT_EQ(code, DLG_OK);
    EXPECT_EQ(commits, 1);
    ASSERT_EQ(GetItemsOfType(IT_CROSSEC).size(), 1u);
    Handle committed = GetItemsOfType(IT_CROSSEC)[0];
    // Commit puts the edited copy in place of the original, so the section has a new handle and
    // the old one must not be used to read values.
    EXPECT_NE(committed, stored);
    EXPECT_NEAR(GetItemDoubleVar(VRCS_ao, committed), 50 * mm, 1e-12);
    EXPECT_NEAR(GetItemDoubleVar(VRCS_ai, committed), 46 * mm, 1e-12);
    // The input variables remember which member was typed. Here that is a_i; a_o has an effective
    // value of 50 mm but its input stays unset, so a later edit knows which side to derive.
    EXPECT_NEAR(GetItemDoubleVar(VRCS_input_ai, committed), 46 * mm, 1e-12);
    EXPECT_EQ(GetItemDoubleVar(VRCS_input_ao, committed), DBL_MAX);
}

// The case's one laminate has the classes usy and bal and lacks sym. The refusal has to come
// before the lay-out dialog opens, which the flag checks.
TEST_F(BeamDialogTest, TheLayoutOpensOnlyWhenTheCaseHasSuitableLaminates)
{
    const std::string bal = GetTxiText(TXI_LAM_CLASS_BAL), usy = GetTxiText(TXI_LAM_CLASS_USY);
    Classified("U", usy + ";" + bal);
    Section(CS_NONE, nullptr, nullptr, {});
    bool layoutShown = false;
    RunSection({{"CROSSECDLG",
                 [](kvDialog* dialog) {
                     AppSetCheck(dialog, 847, 0);
                     AppSetCheck(dialog, 851, 1);
                     EXPECT_EQ(Press(dialog, 793), Lines{"There are no suitable laminates in the active case."});
                     AppSetCheck(dialog, 851, 0);
                     AppSetCheck(dialog, 847, 1);
                     EXPECT_EQ(Press(dialog, 793), Lines{"There are no suitable laminates in the active case."});
                     // A stiffener type has no pre-check; its lay-out is not built yet.
                     AppSetCheck(dialog, 847, 0);
                     AppSetCheck(dialog, 1353, 1);
                     EXPECT_EQ(Press(dialog, 793),
                               Lines{"The lay-out of stiffener cross sections is not available in this version."});
                     // The chosen type is written to the working copy even though no lay-out
                     // dialog follows.
                     EXPECT_EQ(GetItemIntVar(GetCurrentItem(IT_CROSSEC), VRCS_Type), CS_STIFF_T);
                     Click(dialog, DLG_CANCEL);
                 }},
                {"CSILAYOUTDLG", [&](kvDialog* dialog) {
                     layoutShown = true;
                     Click(dialog, DLG_CANCEL);
                 }}});
    EXPECT_FALSE(layoutShown);
}

TEST_F(BeamDialogTest, ASectionUsedAsPlateStiffenerKeepsItsName)
{
    Section(CS_NONE, nullptr, nullptr, {});
    Handle plate = CreateStoreItem(IT_PLATE);
    // The plate refers to its stiffener by name, so renaming the section would cut the link. That
    // is why the name field 314 is disabled below.
    SetItemStringVar(VRT_Stiffener, plate, "S");
    RunSection({{"CROSSECDLG", [](kvDialog* dialog) {
                     EXPECT_FALSE(Enabled(dialog, 314));
                     EXPECT_FALSE(Enabled(dialog, 313));
                     Click(dialog, DLG_CANCEL);
                 }}});
}

TEST_F(BeamDialogTest, CircularWallThicknessAgainstTheThinWallLimitAndTheInnerDiameter)
{
    struct Case {
        int layers; // of 0.25 mm
        Lines messages;
    };
    // The first two cases lie on either side of the limit. 20 layers give 5 / 50 = 0.1, which
    // still passes because the limit is inclusive; 24 layers give 6 mm and 6 / 50 = 0.12, which is
    // refused although a_i = 38 mm is a valid size.
    const Case cases[] = {
        {20, {}}, // 5 mm on 50 mm: h/a_o = 0.1
        {24, {"Dimensions of the cross section must fulfill requirements h/a_o <= 0.1"}},
        // 30 mm: a_i = -10 mm is out of range before any thin-wall check.
        {120, {"a_i: " + FormatTxiText(TXI_FMT_OUT_OF_RANGE, ConvertToUnit(QC_LENGTH, 1e-6),
                                       ConvertToUnit(QC_LENGTH, 1000.0), GetUnitLabel(QC_LENGTH))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        Wall("W", c.layers);
        Section(CS_CIRCULAR, "W", nullptr, {});
        Lines seen;
        RunSection({{"CROSSECDLG",
                     [](kvDialog* dialog) {
                         Click(dialog, 793);
                         Click(dialog, DLG_CANCEL);
                     }},
                    {"CSCIRLAYOUTDLG", [&](kvDialog* dialog) {
                         Enter(dialog, 862, 50 * mm, QC_LENGTH);
                         seen = Press(dialog, DLG_OK);
                         // A refused OK leaves the end code at 0 and the dialog open, so it must
                         // be cancelled here; an accepted one has already ended it.
                         if (AppGetEndCode(dialog) == 0)
                             Click(dialog, DLG_CANCEL);
                     }}});
        ASSERT_EQ(seen.size(), c.messages.size());
        // Compares the part after the first colon, which drops the field label. Without a colon,
        // find gives npos and npos + 1 wraps to 0, so the whole message is compared.
        if (!seen.empty())
            EXPECT_NE(seen[0].find(c.messages[0].substr(c.messages[0].find(':') + 1)), std::string::npos) << seen[0];
        // Every round creates "W" and "S" anew, so the old ones are removed to keep the names
        // unique.
        DeleteStoreItemsOfType(IT_CROSSEC);
        DeleteStoreItemsOfType(IT_LAMINATE);
    }
}

// Starts with side walls that differ from the top and bottom walls, so that a change in the
// derived width shows when the square box makes both laminates the same.
TEST_F(BeamDialogTest, ASquareRectangleCopiesAndLocksTheBSide)
{
    Wall("TB", 8); // 2 mm
    Wall("SD", 12); // 3 mm
    Section(CS_RECTANGULAR, nullptr, nullptr, {});
    RunSection({{"CROSSECDLG",
                 [](kvDialog* dialog) {
                     Click(dialog, 793);
                     Click(dialog, DLG_CANCEL);
                 }},
                {"CSRECLAYOUTDLG", [](kvDialog* dialog) {
                     Pick(dialog, 769, 1);
                     EXPECT_EQ(ComboText(dialog, 769), "SD");
                     Enter(dialog, 862, 40 * mm, QC_LENGTH);
                     // The width crosses the two side walls, so the side laminate counts here: 40
                     // - 2 * 3 = 34 mm.
                     EXPECT_NEAR(Field(dialog, 858), 34 * mm, 1e-12); // side walls of 3 mm
                     // Square replaces the side laminate SD by TB, so the inner width is derived
                     // again: 40 - 2 * 2 = 36 mm. The b side then takes over both values, and its
                     // laminate and dimension fields are locked.
                     Check(dialog, 864, true);
                     EXPECT_FALSE(Enabled(dialog, 769));
                     EXPECT_EQ(ComboText(dialog, 769), "TB");
                     EXPECT_EQ(Text(dialog, 870).rfind("h_s =2.00", 0), 0u) << Text(dialog, 870);
                     EXPECT_NEAR(Field(dialog, 858), 36 * mm, 1e-12);
                     EXPECT_FALSE(Enabled(dialog, 856));
                     EXPECT_FALSE(Enabled(dialog, 860));
                     EXPECT_NEAR(Field(dialog, 856), 40 * mm, 1e-12);
                     EXPECT_NEAR(Field(dialog, 860), 36 * mm, 1e-12);
                     EXPECT_EQ(Press(dialog, DLG_OK), Lines{});
                     Handle section = GetCurrentItem(IT_CROSSEC);
                     EXPECT_EQ(GetItemIntVar(section, VRCS_square), 1);
                     // The copied b side must also be in the store, not just on the screen,
                     // because an evaluation reads the stored value.
                     EXPECT_NEAR(GetItemDoubleVar(VRCS_bi, section), 36 * mm, 1e-12);
                 }}});
}

TEST_F(BeamDialogTest, TheIWebListsOnlySymmetricLaminates)
{
    const std::string sym = GetTxiText(TXI_LAM_CLASS_SYM), bal = GetTxiText(TXI_LAM_CLASS_BAL);
    const std::string usy = GetTxiText(TXI_LAM_CLASS_USY), crs = GetTxiText(TXI_LAM_CLASS_CRS);
    Classified("SB", sym + ";" + bal);
    Classified("UC", usy + ";" + crs);
    Section(CS_ISECTION, nullptr, nullptr, {});
    // The checks inside a driver count for nothing if its dialog never opens, so the flag proves
    // that it did.
    bool shown = false;
    RunSection({{"CROSSECDLG",
                 [](kvDialog* dialog) {
                     Click(dialog, 793);
                     Click(dialog, DLG_CANCEL);
                 }},
                {"CSILAYOUTDLG", [&](kvDialog* dialog) {
                     shown = true;
                     // The flange combo 797 offers both laminates, while the web combo 769 leaves
                     // out UC because it lacks the sym class.
                     EXPECT_EQ(AppCombo_Count(AppGetControl(dialog, 797)), 2);
                     ASSERT_EQ(AppCombo_Count(AppGetControl(dialog, 769)), 1);
                     EXPECT_EQ(ComboText(dialog, 769), "SB");
                     Click(dialog, DLG_CANCEL);
                 }}});
    EXPECT_TRUE(shown);
}

TEST_F(BeamDialogTest, AWebOfAFifthOfTheFlangeWidthPasses)
{
    Wall("F", 4);  // 1 mm flanges
    Wall("Web", 16); // 4 mm web
    Section(CS_ISECTION, "F", "Web", {});
    RunSection({{"CROSSECDLG",
                 [](kvDialog* dialog) {
                     Click(dialog, 793);
                     Click(dialog, DLG_CANCEL);
                 }},
                {"CSILAYOUTDLG", [](kvDialog* dialog) {
                     Enter(dialog, 854, 20 * mm, QC_LENGTH);
                     Enter(dialog, 865, 30 * mm, QC_LENGTH);
                     EXPECT_FALSE(Enabled(dialog, 867));
                     // The inner height loses one flange at the top and one at the bottom: 30 - 2
                     // * 1 = 28 mm.
                     EXPECT_NEAR(Field(dialog, 867), 28 * mm, 1e-12);
                     EXPECT_EQ(Press(dialog, DLG_OK), Lines{});
                 }}});
}

TEST_F(BeamDialogTest, PointLoadPositionsFollowTheBeamLength)
{
    Handle part = nullptr;
    Handle stored = Beam(1.0, BS_SS, &part);
    const int code = RunBeam({{"BEAMLOADDLG",
                               [](kvDialog* dialog) {
                                   EXPECT_EQ(Text(dialog, 314), "B");
                                   EXPECT_TRUE(DlgIsChecked(dialog, 785));
                                   Click(dialog, 882);
                                   Enter(dialog, 803, 2.0, QC_LENGTH);
                                   // Looks up the load part of the working copy. The load page has
                                   // already closed, since the click on 882 returns only after its
                                   // driver has finished.
                                   Handle copy = FindBeamLoadPart(14);
                                   EXPECT_NEAR(GetItemDoubleTblVar(VRB_aa, copy, 0), 0.6, 1e-12);
                                   EXPECT_NEAR(GetItemDoubleTblVar(VRB_ab, copy, 0), 1.4, 1e-12);
                                   EXPECT_NEAR(GetItemDoubleTblVar(VRB_aa, copy, 1), 1.0, 1e-12);
                                   EXPECT_EQ(Press(dialog, DLG_OK), Lines{});
                               }},
                              {"BEAMVLOADDLG", [](kvDialog* dialog) {
                                   Enter(dialog, 889, 100.0, QC_FORCE);
                                   Enter(dialog, 854, 300 * mm, QC_LENGTH);
                                   EXPECT_FALSE(Enabled(dialog, 865));
                                   EXPECT_NEAR(Field(dialog, 865), 700 * mm, 1e-12);
                                   EXPECT_EQ(Press(dialog, 220), Lines{});
                                   // The midspan box sets a to half of the length, 500 mm, without
                                   // anything being typed.
                                   Check(dialog, 887, true);
                                   EXPECT_NEAR(Field(dialog, 854), 500 * mm, 1e-12);
                                   Enter(dialog, 889, 50.0, QC_FORCE);
                                   EXPECT_EQ(Press(dialog, 220), Lines{});
                                   EXPECT_EQ(AppTree_Count(AppGetControl(dialog, 106)), 2);
                                   // The sum follows the list of loads: 100 + 50 = 150.
                                   EXPECT_EQ(Text(dialog, 250).rfind("Total: 150", 0), 0u) << Text(dialog, 250);
                                   EXPECT_EQ(Press(dialog, DLG_OK), Lines{});
                               }}});
    EXPECT_EQ(code, DLG_OK);
    ASSERT_EQ(GetItemsOfType(IT_BEAM).size(), 1u);
    Handle beam = GetItemsOfType(IT_BEAM)[0];
    EXPECT_NE(beam, stored);
    Handle loads = FirstChildOfType(beam, IT_BEAMLOAD);
    ASSERT_NE(loads, nullptr);
    EXPECT_EQ(CountChildItemsOfType(beam, IT_BEAMLOAD), 1);
    EXPECT_EQ(GetItemTblCount(VRB_aP, loads), 2);
    EXPECT_NEAR(GetItemDoubleTblVar(VRB_aa, loads, 0), 0.6, 1e-12);
    // The typed position is rescaled together with the effective one; left at 0.3 it would
    // contradict the new length. The midspan row below has no typed position, so its input stays
    // unset.
    EXPECT_NEAR(GetItemDoubleTblVar(VRB_i_aa, loads, 0), 0.6, 1e-12);
    EXPECT_EQ(GetItemDoubleTblVar(VRB_i_aa, loads, 1), DBL_MAX);
    EXPECT_NEAR(GetItemDoubleVar(VRB_PSum, loads), 150.0, 1e-9);
    // Empty distributed loads and the S-S end moments are stored as 0.
    for (int var : {VRB_qa, VRB_qb, VRB_ma, VRB_mb})
        EXPECT_EQ(GetItemDoubleVar(var, loads), 0.0) << var;
    EXPECT_NEAR(GetItemDoubleVar(VRB_Length, beam), 2.0, 1e-12);
    EXPECT_EQ(GetItemIntVar(beam, VRB_ExLoadType), 0);
}

// Input is checked at two moments: adding a load demands readable numbers, while OK on the page
// compares the positions with the beam length and the distributed loads with each other.
TEST_F(BeamDialogTest, PointLoadsOutsideTheBeamAndHalfGivenDistributedLoadsAreRefused)
{
    Beam(1.0, BS_CC, nullptr);
    RunBeam({{"BEAMLOADDLG",
              [](kvDialog* dialog) {
                  Click(dialog, 882);
                  Click(dialog, DLG_CANCEL);
              }},
             {"BEAMVLOADDLG", [](kvDialog* dialog) {
                  EXPECT_EQ(Press(dialog, 220), Lines{"P_z: Value must be defined"});
                  Enter(dialog, 889, 10.0, QC_FORCE);
                  Type(dialog, 854, "x");
                  EXPECT_EQ(Press(dialog, 220).size(), 1u);
                  // A negative number is readable, so adding it succeeds; the range check at OK
                  // then refuses it for the 1 m beam.
                  Enter(dialog, 854, -1 * mm, QC_LENGTH);
                  EXPECT_EQ(Press(dialog, 220), Lines{});
                  EXPECT_EQ(Press(dialog, DLG_OK), Lines{"Point load 'a' and 'b' values must be between 0 and beam length"});
                  // Zero is the allowed lower end of the range. Button 354 writes the fields into
                  // the existing row, so the bad position is gone and the later OK can pass.
                  Enter(dialog, 854, 0.0, QC_LENGTH);
                  EXPECT_EQ(Press(dialog, 354), Lines{});
                  // A distributed load needs both end values. With q_zA given and q_zB empty the
                  // page refuses, even when the load is meant to be uniform.
                  Enter(dialog, 875, 5.0, QC_FORCELAM);
                  Type(dialog, 877, "");
                  EXPECT_EQ(Press(dialog, DLG_OK), Lines{"q_zB: Values of both q_zA and q_zB must be given."});
                  Enter(dialog, 877, 5.0, QC_FORCELAM);
                  EXPECT_EQ(Press(dialog, DLG_OK), Lines{});
              }}});
}

TEST_F(BeamDialogTest, AnAxialDisplacementBecomesAStrainAndBack)
{
    Beam(1.0, BS_CC, nullptr);
    RunBeam({{"BEAMLOADDLG",
              [](kvDialog* dialog) {
                  // The load kind is chosen first, because 882 opens the page that belongs to it:
                  // the axial page here, the transverse one otherwise.
                  Check(dialog, 282, true);
                  Click(dialog, 882);
                  EXPECT_TRUE(DlgIsChecked(dialog, 282));
                  EXPECT_FALSE(Enabled(dialog, 894));
                  EXPECT_EQ(Press(dialog, DLG_OK), Lines{});
              }},
             {"BEAMALOADDLG", [](kvDialog* dialog) {
                  Check(dialog, 872, true);
                  EXPECT_EQ(Text(dialog, 620), "delta_x");
                  Enter(dialog, 895, 2 * mm, QC_DISPLACEMENT);
                  Check(dialog, 179, true);
                  EXPECT_EQ(Text(dialog, 620), "eps_x");
                  // Strain is displacement over length: 2 mm on 1 m gives 0.002. Switching back
                  // multiplies by the length and must return the same 2 mm.
                  EXPECT_NEAR(Field(dialog, 895, QC_LSTRAIN), 0.002, 1e-15);
                  Check(dialog, 872, true);
                  EXPECT_NEAR(Field(dialog, 895, QC_DISPLACEMENT), 2 * mm, 1e-15);
                  // This choice empties the field instead of converting the displacement, so the
                  // value has to be typed again before OK.
                  Check(dialog, 524, true);
                  EXPECT_EQ(Text(dialog, 895), "");
                  Check(dialog, 872, true);
                  Enter(dialog, 895, 2 * mm, QC_DISPLACEMENT);
                  EXPECT_EQ(Press(dialog, DLG_OK), Lines{});
              }}});
    Handle beam = GetItemsOfType(IT_BEAM)[0];
    Handle loads = FirstChildOfType(beam, IT_BEAMLOAD);
    EXPECT_EQ(GetItemIntVar(beam, VRB_ExLoadType), 1);
    EXPECT_EQ(GetItemIntVar(loads, VRB_axial_lt), 1);
    EXPECT_NEAR(GetItemDoubleVar(VRB_dx, loads), 2 * mm, 1e-15);
    // Just the chosen form of the axial load is stored; the others stay unset, so no second value
    // can contradict it.
    EXPECT_EQ(GetItemDoubleVar(VRB_sx, loads), DBL_MAX);
}

TEST_F(BeamDialogTest, EndMomentsLimitTheSupportChoices)
{
    struct Case {
        int support;
        int momentVar;
        std::array<bool, 4> enabled; // C-C, S-S, C-S, C-F
    };
    // An end moment needs an end that is free to turn. A moment at A rules out the three supports
    // that clamp A and leaves S-S. A moment at B rules out C-C, the one that clamps B. With C-C
    // already set, the moment at B acts on a clamped end and limits nothing.
    const Case cases[] = {
        {BS_SS, VRB_ma, {false, true, false, false}},
        {BS_CS, VRB_mb, {false, true, true, true}},
        {BS_CC, VRB_mb, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.support);
        Handle part = nullptr;
        Beam(1.0, c.support, &part);
        SetItemDoubleVar(5.0, c.momentVar, part);
        RunBeam({{"BEAMLOADDLG", [&](kvDialog* dialog) {
                      // Same order as the enabled flags in the table, C-C, S-S, C-S, C-F, since
                      // both are read with one index.
                      const int radios[4] = {884, 785, 885, 886};
                      for (int k = 0; k < 4; ++k)
                          EXPECT_EQ(Enabled(dialog, radios[k]), c.enabled[static_cast<size_t>(k)]) << k;
                      Click(dialog, DLG_CANCEL);
                  }}});
        DeleteStoreItemsOfType(IT_BEAM);
    }
}

// The load page is closed with OK and the beam dialog then changes length and support before
// Cancel. The load part must be copied along with its beam; a shared part would keep the new loads
// after the beam is discarded.
TEST_F(BeamDialogTest, CancelAfterComponentEditsLeavesBeamAndLoadPartUntouched)
{
    Handle part = nullptr;
    Handle stored = Beam(1.0, BS_SS, &part);
    PointLoad(part, 0, 10.0, 0.25);
    // Both positions are set by hand, as PointLoad fills in a alone; 0.25 + 0.75 gives the length
    // of 1 m.
    SetItemDoubleTblVar(0, 0.75, VRB_ab, part);
    const int code = RunBeam({{"BEAMLOADDLG",
                               [](kvDialog* dialog) {
                                   Click(dialog, 882);
                                   Enter(dialog, 803, 3.0, QC_LENGTH);
                                   Check(dialog, 884, true);
                                   Click(dialog, DLG_CANCEL);
                               }},
                              {"BEAMVLOADDLG", [](kvDialog* dialog) {
                                   EXPECT_EQ(AppTree_Count(AppGetControl(dialog, 106)), 1);
                                   Click(dialog, 148);
                                   Enter(dialog, 875, 5.0, QC_FORCELAM);
                                   Enter(dialog, 877, 5.0, QC_FORCELAM);
                                   EXPECT_EQ(Press(dialog, DLG_OK), Lines{});
                               }}});
    EXPECT_EQ(code, DLG_CANCEL);
    EXPECT_EQ(GetItemsOfType(IT_BEAM), std::vector<Handle>{stored});
    // Compares handles, not just values: the original part must still hang under the original beam
    // and not have been replaced by an equal copy.
    EXPECT_EQ(FirstChildOfType(stored, IT_BEAMLOAD), part);
    EXPECT_EQ(CountChildItemsOfType(stored, IT_BEAMLOAD), 1);
    EXPECT_EQ(GetItemTblCount(VRB_aP, part), 1);
    EXPECT_EQ(GetItemDoubleVar(VRB_qa, part), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRB_Length, stored), 1.0);
    EXPECT_EQ(GetItemIntVar(stored, VRB_BCond), BS_SS);
}

TEST_F(BeamDialogTest, UnitsChangeOnlyTheDisplayOfTheLayout)
{
    Wall("W2", 8);
    Section(CS_CIRCULAR, nullptr, nullptr, {});
    UnitCategory& length = UnitCategories[FindUnitCategoryByQuantity(QC_LENGTH)];
    const int savedUnit = length.selected;
    // The unit table is global, so the destructor restores the selection on every way out,
    // including the early return of a failed ASSERT.
    struct Restore {
        UnitCategory& category;
        int unit;
        ~Restore() { category.selected = unit; }
    } restore{length, savedUnit};
    int metre = -1;
    for (int k = 0; k < length.unitCount; ++k)
        if (std::string(length.units[k].label) == "m")
            metre = k;
    ASSERT_GE(metre, 0);
    // If metres were already selected, the switch would change nothing and the test would prove
    // nothing.
    ASSERT_NE(metre, savedUnit);
    RunSection({{"CROSSECDLG",
                 [](kvDialog* dialog) {
                     Click(dialog, 793);
                     Click(dialog, DLG_CANCEL);
                 }},
                {"UNITSDIALOG",
                 [&](kvDialog* dialog) {
                     // Stands in for a person choosing metres: the driver changes the selection
                     // itself, then ends the dialog with OK so that the lay-out dialog refreshes
                     // its fields.
                     length.selected = metre;
                     AppSetEndCode(dialog, DLG_OK);
                     AppDispatchMessage(AnyWidget(dialog), 0, 0);
                 }},
                {"CSCIRLAYOUTDLG", [](kvDialog* dialog) {
                     Enter(dialog, 862, 50 * mm, QC_LENGTH);
                     Click(dialog, 155);
                     EXPECT_EQ(Text(dialog, 863), "m");
                     // The same 50 mm is now shown in metres, and so is the derived inner
                     // diameter. The wall thickness keeps its own unit and still reads 2.00.
                     EXPECT_EQ(Text(dialog, 862), "0.05");
                     EXPECT_EQ(Text(dialog, 858), "0.046");
                     EXPECT_EQ(Text(dialog, 869).rfind("h =2.00", 0), 0u) << Text(dialog, 869); // thickness unit
                     Handle section = GetCurrentItem(IT_CROSSEC);
                     // The store holds SI values whatever unit is shown; a value converted twice
                     // would show up here as a wrong number.
                     EXPECT_NEAR(GetItemDoubleVar(VRCS_input_ao, section), 0.05, 1e-15);
                     EXPECT_NEAR(GetItemDoubleVar(VRCS_ai, section), 0.046, 1e-15);
                     Click(dialog, DLG_CANCEL);
                 }}});
}

TEST_F(BeamDialogTest, ARefusedCommitKeepsTheDialogOpenAndClearsTheSectionResults)
{
    Wall("W2", 8);
    Section(CS_CIRCULAR, "W2", nullptr, {{VRCS_ao, 50 * mm}, {VRCS_ai, 46 * mm}}, "S");
    // Created last, so T is the current section and the one the editor opens. S is there to make
    // the later rename collide.
    Handle stored = Section(CS_CIRCULAR, "W2", nullptr, {{VRCS_ao, 60 * mm}, {VRCS_ai, 56 * mm}}, "T");
    SetItemDoubleVar(1.0, VRCS_ExA, stored);
    const int code = RunSection({{"CROSSECDLG", [&](kvDialog* dialog) {
                                      Handle copy = GetCurrentItem(IT_CROSSEC);
                                      AppEdit_SetText("S", AppGetControl(dialog, 314));
                                      // The name S is taken, so OK gives one message and the
                                      // dialog stays open on the same working copy.
                                      EXPECT_EQ(Press(dialog, DLG_OK).size(), 1u);
                                      EXPECT_EQ(AppGetEndCode(dialog), 0);
                                      EXPECT_EQ(GetCurrentItem(IT_CROSSEC), copy);
                                      // The stiffness result of the copy is dropped even though
                                      // the commit was refused, so it cannot be taken for a result
                                      // of the edited section.
                                      EXPECT_NE(GetItemDoubleVar(VRCS_ExA, copy), 1.0);
                                      Click(dialog, DLG_CANCEL);
                                  }}});
    EXPECT_EQ(code, DLG_CANCEL);
    EXPECT_EQ(GetCurrentItem(IT_CROSSEC), stored);
    EXPECT_EQ(TextOf(VRCS_Name, stored), "T");
    EXPECT_EQ(GetItemsOfType(IT_CROSSEC).size(), 2u);
}

TEST_F(BeamDialogTest, ARejectedLengthIsNotStoredNorRescalesThePointLoads)
{
    Handle part = nullptr;
    Handle stored = Beam(1.0, BS_SS, &part);
    PointLoad(part, 0, 10.0, 0.25);
    SetItemDoubleTblVar(0, 0.75, VRB_ab, part);
    const int code = RunBeam({{"BEAMLOADDLG", [](kvDialog* dialog) {
                                   // "2 m" starts with a valid number. Reading just the 2 would
                                   // double the length and move the load from 0.25 to 0.5, so the
                                   // text must be rejected as a whole.
                                   Type(dialog, 803, "2 m");
                                   Handle copy = GetCurrentItem(IT_BEAM);
                                   EXPECT_EQ(GetItemDoubleVar(VRB_Length, copy), 1.0);
                                   EXPECT_NEAR(GetItemDoubleTblVar(VRB_aa, FindBeamLoadPart(14), 0), 0.25, 1e-15);
                                   EXPECT_EQ(Press(dialog, DLG_OK).size(), 1u);
                                   EXPECT_EQ(AppGetEndCode(dialog), 0);
                                   // An empty length blocks the load page, because positions on it
                                   // are derived from the length and checked against it.
                                   Type(dialog, 803, "");
                                   EXPECT_EQ(Press(dialog, 882), Lines{"Length must be defined first"});
                                   Click(dialog, DLG_CANCEL);
                               }}});
    EXPECT_EQ(code, DLG_CANCEL);
    EXPECT_EQ(GetItemDoubleVar(VRB_Length, stored), 1.0);
}

TEST_F(BeamDialogTest, TheAxialPageEditsTheAxialPartOfABeamReadFromAFile)
{
    // A beam from a definition file: one load part of the axial kind only.
    SetCurrentItem(GetCurrentItem(IT_CASE));
    Handle beam = CreateStoreItem(IT_BEAM);
    SetItemStringVar(VRB_Name, beam, "Strut");
    SetItemDoubleVar(1.0, VRB_Length, beam);
    Handle part = CreateStoreItem(IT_BEAMLOAD);
    // Kind 1 alone, unlike the mask 15 that Beam gives its part, so the dialog has to find the
    // axial part by its kind.
    SetItemIntVar(VRB_LdType, 1, part);
    SetItemDoubleVar(-500.0, VRB_Fx, part);
    // Called after the load part is complete, because it sets the beam's load type from the parts;
    // the dialog then opens with the axial radio 282 checked.
    UpdateBeamExternalLoadType();
    const int code = RunBeam({{"BEAMLOADDLG",
                               [](kvDialog* dialog) {
                                   EXPECT_TRUE(DlgIsChecked(dialog, 282));
                                   Click(dialog, 882);
                                   EXPECT_EQ(Press(dialog, DLG_OK), Lines{});
                               }},
                              {"BEAMALOADDLG", [](kvDialog* dialog) {
                                   EXPECT_NEAR(Field(dialog, 895, QC_FORCE), -500.0, 1e-9);
                                   Enter(dialog, 895, -800.0, QC_FORCE);
                                   EXPECT_EQ(Press(dialog, DLG_OK), Lines{});
                               }}});
    EXPECT_EQ(code, DLG_OK);
    Handle committed = GetItemsOfType(IT_BEAM)[0];
    Handle axial = nullptr;
    // Searches by kind instead of taking the first load part, since the committed beam may hold
    // parts of other kinds as well.
    for (Handle child = FirstChild(committed); child != nullptr; child = child->next)
        if (child->type == IT_BEAMLOAD && GetItemIntVar(child, VRB_LdType) == 1)
            axial = child;
    ASSERT_NE(axial, nullptr);
    EXPECT_NEAR(GetItemDoubleVar(VRB_Fx, axial), -800.0, 1e-9);
    EXPECT_EQ(GetItemIntVar(committed, VRB_ExLoadType), 1);
}
