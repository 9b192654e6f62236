// Tests of the ply editor PLYDIALOG and its pages, driven headlessly through
// their procedures: what a new ply gets, the kind and behaviour changes with
// their questions and cleared or copied data, OK and the generated
// environments, Cancel and refused OKs leaving the case as it was, and the
// fields of the composition, engineering, expansion, conductivity and
// moisture diffusion pages.
#include "laminate/laminate_fixture.h"

#include "editors/editor_driver.h"
#include "support/messages.h"
#include "support/plyenvironments.h"

#include "casefile/casefile.h"
#include "editors/editors.h"
#include "gui/gui.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace editor_driver;

class PlyDialogTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        // Fields are typed and read as text in the selected units, so each test starts from the
        // reset units and not from those a previous test selected.
        ResetUnitCategories();
        RegisterMainWindowTemplates();
        savedBank_ = AppSettings.DataBankDir;
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
        other = MakePly("Other");
        ply = MakePly("CE");
        laminate = MakeLaminate("Cross");
        // Both layers of Cross are made of Other and none of CE. A change to CE therefore leaves
        // the laminate alone, while a change to Other has to be carried into the layers.
        Layer("Other", 0.0);
        Layer("Other", 90.0);
        RebuildLaminateLayers(1, 0);
        LamRebuildAllPlyRefs();
        SetCurrentItem(ply);
    }
    void TearDown() override
    {
        // The hook is global state. It is cleared so that no driver outlives the test whose local
        // variables it may have captured.
        AppHooks.dialogShown = nullptr;
        AppSettings.DataBankDir = savedBank_;
        ResetUnitCategories();
        LaminateTest::TearDown();
    }

    // PLYDIALOG on the current ply.
    static int Run(Drivers drivers)
    {
        return RunEditor("PLYDIALOG", PlyDlgProc, 0, std::move(drivers));
    }

    // Selects the unit of the quantity's category by its label.
    static void SelectUnit(int quantity, const char* label)
    {
        UnitCategory& category = UnitCategories[FindUnitCategoryByQuantity(quantity)];
        for (int n = 0; n < category.unitCount; ++n)
            if (std::string(category.units[n].label) == label) {
                category.selected = n;
                category.format[0] = '\0';
                return;
            }
        // Reached only if no unit has the label. ADD_FAILURE records the failure without leaving
        // the test, and the selected unit stays as it was.
        ADD_FAILURE() << "no unit " << label;
    }

    static int Count(const std::string& text)
    {
        // Counts recorded lines that contain the text, not occurrences, so a line with the text
        // twice counts once. The lines go on collecting through a test, so loops either clear them
        // or compare the count before and after.
        const std::vector<std::string>& lines = MessageRecorder::Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }

    static std::vector<int> StressTypes(Handle item)
    {
        // The types are returned in the order of the children, so a comparison with {1, 0} also
        // demands that the first-failure item comes before the ultimate one.
        std::vector<int> types;
        for (Handle child = FirstChild(item); child != nullptr; child = child->next)
            if (child->type == IT_STRESS)
                types.push_back(GetItemIntVar(child, VRS_Type));
        return types;
    }

    std::string savedBank_;
    Handle ply = nullptr, other = nullptr, laminate = nullptr;
};

TEST_F(PlyDialogTest, NewPlyGetsAllowablesItemsAndTheNominalEnvironment)
{
    // The start value -1 cannot be a count. If the driver were never called, the later comparison
    // with 2 would show it.
    int stressCount = -1;
    AppSetScriptedAnswers({"ok"}); // no in-plane constants yet
    EXPECT_EQ(RunDriven({{"PLYDIALOG",
                          [&](kvDialog* dialog) {
                              // While the dialog is open the current ply is a working copy.
                              // Drivers look at it to see what the pages have written, and only OK
                              // turns it into the stored ply.
                              Handle copy = GetCurrentItem(IT_PLY);
                              EXPECT_EQ(StressTypes(copy), (std::vector<int>{1, 0}));
                              ASSERT_EQ(CountChildItemsOfType(copy, IT_PLYENVIRON), 1);
                              Handle nominal = FindPlyEnvironment(copy, DBL_MAX, DBL_MAX);
                              ASSERT_NE(nominal, nullptr);
                              // Eight sets are four names times two types: each name, such as
                              // "Nominal", has one set for first-failure and one for ultimate
                              // values.
                              EXPECT_EQ(CountChildItemsOfType(nominal, IT_STRESSSET), 8);
                              EXPECT_STREQ(GetItemStringVar(VRPV_StrengthSetName, nominal), "Nominal");
                              Type(dialog, 314, "Glass");
                              Click(dialog, 316); // homogeneous: isotropic by default
                              EXPECT_TRUE(DlgIsChecked(dialog, 322));
                              // The count is taken after the change to homogeneous, to show that
                              // the change does not add a second pair of stress items to the two
                              // that the new ply already has.
                              stressCount = static_cast<int>(StressTypes(copy).size());
                              Click(dialog, DLG_OK);
                          }}},
                        [] { return NewObject(nullptr, IT_PLY); }),
              1);
    EXPECT_EQ(stressCount, 2);
    Handle created = GetCurrentItem(IT_PLY);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, created), "Glass");
    EXPECT_EQ(GetItemIntVar(created, VRP_Physical), 3);
    EXPECT_EQ(GetItemIntVar(created, VRP_Mechanical), 1);
    EXPECT_EQ(StressTypes(created), (std::vector<int>{1, 0}));
    // The three are Other, CE and the new ply, so the working copy of the editor does not stay
    // behind as a fourth.
    EXPECT_EQ(GetItemCount(IT_PLY), 3);
}

// A kind or behaviour change: the ply before, the radio clicked, the answer
// queued for a question, and what follows.
struct KindChange {
    const char* what;
    int physical, reinforcement, mechanical;
    bool composition;  // thickness and, for reinforced plies, V_f given
    bool outOfPlane;   // E_3 given (the in-plane constants always are)
    int click;
    const char* answer; // queued answer; nullptr: no question expected
    // The two checked fields hold radio ids, not values of the variables: the buttons expected to
    // be on after the click and the answer. The others of their groups must be off.
    int physicalAfter, reinforcementAfter, mechanicalAfter, checkedPhysical, checkedMechanical;
    // Looked at only for rows that start with physical 4, since only these are given a fibre
    // fraction. In the other rows the value has no effect.
    bool fibreKept;
};

// The table ties values to radios. Physical 2, 3 and 5 check 317, 316 and 751, and physical 4 with
// the reinforcements left here checks 315. Mechanical 1, 2, 3 and 4 check 322, 320, 321 and 319. A
// refused question must bring back the old radios as well as the old values.
const KindChange KindChanges[] = {
    {"foam core to homogeneous: no question, data kept", 1, 0, 1, true, false, 316, nullptr, 3, 0, 1, 316, 322, true},
    {"unidirectional to other reinforced: fractions and form cleared", 4, 1, 3, true, false, 315, nullptr, 4, 0, 3, 315,
     321, false},
    {"reinforced to honeycomb refused", 4, 4, 4, true, false, 317, "no", 4, 4, 4, 315, 319, true},
    {"reinforced to honeycomb accepted: orthotropic forced", 4, 4, 3, true, false, 317, "yes", 2, 0, 4, 317, 319,
     false},
    {"homogeneous to adhesive: isotropic", 3, 0, 4, true, false, 751, "yes", 5, 0, 1, 751, 322, true},
    {"without composition data nothing is asked", 3, 0, 1, false, false, 751, nullptr, 5, 0, 1, 751, 322, false},
    {"isotropic to 12 transversely isotropic: no question", 3, 0, 1, true, false, 320, nullptr, 3, 0, 2, 316, 320,
     true},
    {"23 to 12 transversely isotropic refused", 3, 0, 3, true, false, 320, "no", 3, 0, 3, 316, 321, true},
    {"orthotropic to isotropic accepted", 3, 0, 4, true, false, 322, "yes", 3, 0, 1, 316, 322, true},
    {"isotropic to 23 transversely isotropic: never asked", 3, 0, 1, true, true, 321, nullptr, 3, 0, 3, 316, 321,
     true},
};

TEST_F(PlyDialogTest, KindAndBehaviourChangesAskClearAndCopyAsTheTableSays)
{
    MessageRecorder recorder;
    const std::string physicalQuestion = GetTxiText(TXI_GEN_PHYSICAL_CHANGE);
    const std::string typeQuestion = GetTxiText(TXI_GEN_PLYTYPE_CHANGE);
    for (const KindChange& row : KindChanges) {
        SCOPED_TRACE(row.what);
        // All rows share one ply, and what is written to it here stays after Cancel. Each row
        // therefore sets all the variables it depends on, with DBL_MAX for those not given, or a
        // value of the previous row would decide whether a question is asked.
        SetItemIntVar(VRP_Physical, row.physical, ply);
        SetItemIntVar(VRP_Reinforcement, row.reinforcement, ply);
        SetItemIntVar(VRP_Mechanical, row.mechanical, ply);
        SetItemDoubleVar(row.composition ? 0.125e-3 : DBL_MAX, VRP_t, ply);
        SetItemDoubleVar(row.physical == 4 && row.composition ? 60.0 : DBL_MAX, VRP_V_f, ply);
        SetItemDoubleVar(row.outOfPlane ? 9e9 : DBL_MAX, VRP_E_3, ply);
        // With lambda_2 defined and lambda_3 undefined, the copy of the conductivity shows: a
        // change to mechanical 3 must bring 2.0 into lambda_3, while a change to mechanical 2 must
        // leave lambda_2 at 2.0.
        SetItemDoubleVar(2.0, VRP_lambda_2, ply);
        SetItemDoubleVar(DBL_MAX, VRP_lambda_3, ply);
        AppSetScriptedAnswers(row.answer ? std::vector<std::string>{row.answer} : std::vector<std::string>{});
        // The recorder lives through all rows, so the number of questions of one row is the
        // difference between two counts. At most one is expected, even where a click changes both
        // the kind and the behaviour, as in the step from homogeneous to adhesive.
        const int questionsBefore = Count(physicalQuestion) + Count(typeQuestion);
        Handle copy = nullptr;
        Run({{"PLYDIALOG", [&](kvDialog* dialog) {
                  Click(dialog, row.click);
                  copy = GetCurrentItem(IT_PLY);
                  EXPECT_EQ(GetItemIntVar(copy, VRP_Physical), row.physicalAfter);
                  EXPECT_EQ(GetItemIntVar(copy, VRP_Reinforcement), row.reinforcementAfter);
                  EXPECT_EQ(GetItemIntVar(copy, VRP_Mechanical), row.mechanicalAfter);
                  for (int radio : {1309, 315, 316, 751, 317, 318})
                      EXPECT_EQ(DlgIsChecked(dialog, radio) != 0, radio == row.checkedPhysical) << radio;
                  for (int radio : {319, 320, 321, 322})
                      EXPECT_EQ(DlgIsChecked(dialog, radio) != 0, radio == row.checkedMechanical) << radio;
                  if (row.physical == 4)
                      EXPECT_EQ(GetItemDoubleVar(VRP_V_f, copy) != DBL_MAX, row.fibreKept);
                  else if (row.composition)
                      EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_t, copy), 0.125e-3) << "thickness kept";
                  const double e1 = GetItemDoubleVar(VRP_E_1, copy);
                  // Copied constants are checked only if the behaviour changed. An unchanged one
                  // gives 0, which ends in the default branch, as does a change to 4, where
                  // nothing is copied. For example, 4 to 1 is checked in case 1: E_2 and E_3 must
                  // both equal E_1.
                  switch (row.mechanicalAfter == row.mechanical ? 0 : row.mechanicalAfter) {
                  case 1:
                      EXPECT_EQ(GetItemDoubleVar(VRP_E_2, copy), e1);
                      EXPECT_EQ(GetItemDoubleVar(VRP_E_3, copy), e1);
                      break;
                  case 2:
                      EXPECT_EQ(GetItemDoubleVar(VRP_E_2, copy), e1);
                      EXPECT_EQ(GetItemDoubleVar(VRP_lambda_2, copy), 2.0) << "conductivity not copied";
                      break;
                  case 3:
                      EXPECT_EQ(GetItemDoubleVar(VRP_E_3, copy), GetItemDoubleVar(VRP_E_2, copy));
                      EXPECT_EQ(GetItemDoubleVar(VRP_lambda_3, copy), 2.0);
                      break;
                  default:
                      break;
                  }
                  Click(dialog, DLG_CANCEL);
              }}});
        EXPECT_EQ(Count(physicalQuestion) + Count(typeQuestion) - questionsBefore, row.answer ? 1 : 0);
        // After Cancel the very item that was edited must be current again, not a copy with equal
        // values, because the next row writes through the same handle.
        EXPECT_EQ(GetCurrentItem(IT_PLY), ply);
    }
}

TEST_F(PlyDialogTest, MechanicalRadiosFollowTheKindAndTheData)
{
    struct Row {
        int physical, reinforcement, mechanical;
        bool outOfPlane;
        bool enabled[4]; // 319, 321, 320, 322
    } rows[] = {
        {2, 0, 4, false, {true, false, false, false}},  // honeycomb: orthotropic only
        {4, 2, 3, false, {true, true, false, false}},   // unidirectional
        {3, 0, 4, true, {true, false, false, false}},   // orthotropic with out-of-plane data
        {3, 0, 4, false, {true, true, false, false}},   // orthotropic without
        {3, 0, 1, false, {true, true, true, true}},     // isotropic
    };
    // The third and fourth rows differ only in E_3. With it defined, 321 is disabled too and 319
    // is the only radio left. The kind counts as well: physical 2 leaves 319 alone even without
    // E_3.
    for (const Row& row : rows) {
        SetItemIntVar(VRP_Physical, row.physical, ply);
        SetItemIntVar(VRP_Reinforcement, row.reinforcement, ply);
        SetItemIntVar(VRP_Mechanical, row.mechanical, ply);
        SetItemDoubleVar(row.outOfPlane ? 9e9 : DBL_MAX, VRP_E_3, ply);
        Run({{"PLYDIALOG", [&](kvDialog* dialog) {
                  const int radios[] = {319, 321, 320, 322};
                  for (int n = 0; n < 4; ++n)
                      EXPECT_EQ(Enabled(dialog, radios[n]), row.enabled[n]) << row.physical << " " << radios[n];
                  Click(dialog, DLG_CANCEL);
              }}});
    }
}

TEST_F(PlyDialogTest, OkCommitsAndDerivesGeneratedEnvironmentsAnew)
{
    // Data at 20 and 80 degrees, a generated environment at 50 with a stale
    // value, and the 20-degree environment selected with its "B-values".
    Handle cold = AddPlyEnvironment(other, 20.0, 0.0, "RT");
    CreateDefaultStrengthSets(cold);
    SetItemDoubleVar(100e9, VRPV_E_1, cold);
    Handle hot = AddPlyEnvironment(other, 80.0, 0.0, "Hot");
    CreateDefaultStrengthSets(hot);
    SetItemDoubleVar(70e9, VRPV_E_1, hot);
    // The expected values follow from the line between the two data points: at 50 degrees 100 - 30
    // x 30/60 = 85 GPa, at 65 degrees 100 - 30 x 45/60 = 77.5 GPa. The stale 1.0 would remain if
    // OK kept generated environments instead of computing them.
    for (double temperature : {50.0, 65.0}) {
        Handle generated = AddPlyEnvironment(other, temperature, 0.0, "old");
        SetItemIntVar(VRPV_type, 1, generated);
        SetItemDoubleVar(1.0, VRPV_E_1, generated);
    }
    SetItemStringVar(VRPV_StrengthSetName, cold, "B-values");
    SetItemDoubleVar(20.0, VRP_Env_Temp, other);
    SetItemDoubleVar(0.0, VRP_Env_Moist, other);
    SetCurrentItem(other);
    AppSetScriptedAnswers({"ok"});
    EXPECT_EQ(Run({{"PLYDIALOG",
                    [](kvDialog* dialog) {
                        Type(dialog, 314, "Other2");
                        // Cross has layers of this ply, so OK brings up MULTINOTE, which the
                        // second driver accepts. Without that answer the commit is refused, as the
                        // last part of CancelAndRefusedOksLeaveTheCaseAsItWas shows.
                        Click(dialog, DLG_OK);
                    }},
                   {"MULTINOTE", [](kvDialog* dialog) { Click(dialog, DLG_OK); }}}),
              DLG_OK);
    Handle stored = GetCurrentItem(IT_PLY);
    // OK puts another item in the place of the edited one. Code that goes on after an accepted
    // dialog must fetch the current ply again, since the handle taken before no longer stands for
    // the stored ply.
    EXPECT_NE(stored, other);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, stored), "Other2");
    Handle derived = FindPlyEnvironment(stored, 50.0, 0.0);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(GetItemIntVar(derived, VRPV_type), 1);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRPV_E_1, derived), 85e9) << "linear between 100 and 70 GPa";
    ASSERT_NE(FindPlyEnvironment(stored, 65.0, 0.0), nullptr);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRPV_E_1, FindPlyEnvironment(stored, 65.0, 0.0)), 77.5e9);
    EXPECT_EQ(GetItemDoubleVar(VRP_Env_Temp, stored), 20.0);
    EXPECT_STREQ(GetItemStringVar(VRPV_StrengthSetName, FindPlyEnvironment(stored, 20.0, 0.0)), "B-values");
    // The laminate made of it now refers to the committed ply.
    for (Handle layer : ChildrenOf(laminate, IT_FLAYER))
        EXPECT_STREQ(GetItemStringVar(VRY_FPly, layer), "Other2");
}

TEST_F(PlyDialogTest, CancelAndRefusedOksLeaveTheCaseAsItWas)
{
    MessageRecorder recorder;
    // The whole stored state is compared and not just the ply, so that a side effect on the
    // laminate or on another ply would show as well.
    const std::string before = editor_driver::StoredState();
    // Pages accepted, then Cancel.
    EXPECT_EQ(Run({{"PLYDIALOG",
                    [](kvDialog* dialog) {
                        // The kind is set first because it decides which page 323 opens:
                        // PLYPHYSICALDLG for a homogeneous ply, but REINFORCEDDLG for physical 4,
                        // as in the composition test. The driver for the wrong page would never be
                        // called.
                        Click(dialog, 316);
                        Click(dialog, 323);
                        Click(dialog, 324);
                        Click(dialog, 123);
                        Click(dialog, DLG_CANCEL);
                    }},
                   {"PLYPHYSICALDLG",
                    [](kvDialog* dialog) {
                        Type(dialog, 134, "0.3");
                        Click(dialog, DLG_OK);
                    }},
                   {"MECHANICALDLG",
                    [](kvDialog* dialog) {
                        Click(dialog, 369);
                        Click(dialog, DLG_OK);
                    }},
                   {"ENGINEERINGDLG",
                    [](kvDialog* dialog) {
                        Type(dialog, 258, "50");
                        Click(dialog, DLG_OK);
                    }},
                   {"MOISTDIFFDLG",
                    [](kvDialog* dialog) {
                        Type(dialog, 168, "1");
                        Click(dialog, DLG_OK);
                    }}}),
              DLG_CANCEL);
    EXPECT_EQ(editor_driver::StoredState(), before);
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply);
    // Refused OKs: no name, the name of another ply, and the in-plane
    // question answered Cancel.
    SetItemDoubleVar(DBL_MAX, VRP_G_12, ply);
    const std::string withoutG = editor_driver::StoredState();
    // Three OKs bring up the in-plane question twice, as the count of 2 below confirms. The queued
    // ok goes to one of the two name cases, which is refused all the same, and cancel is left for
    // the OK with the valid name.
    AppSetScriptedAnswers({"ok", "cancel"});
    EXPECT_EQ(Run({{"PLYDIALOG",
                    [](kvDialog* dialog) {
                        Type(dialog, 314, "");
                        Click(dialog, DLG_OK);
                        EXPECT_EQ(AppGetClosedCode(dialog), 0);
                        Type(dialog, 314, "Other");
                        Click(dialog, DLG_OK);
                        EXPECT_EQ(AppGetClosedCode(dialog), 0);
                        Type(dialog, 314, "Renamed");
                        Click(dialog, DLG_OK);
                        EXPECT_EQ(AppGetClosedCode(dialog), 0) << "in-plane question answered Cancel";
                        Click(dialog, DLG_CANCEL);
                    }}}),
              DLG_CANCEL);
    EXPECT_EQ(editor_driver::StoredState(), withoutG);
    EXPECT_EQ(Count("Ply in-plane engineering constants not specified"), 2);
    // The ply of a laminate: the note of what else changes is not answered
    // OK in a batch run, so the commit is refused.
    SetCurrentItem(other);
    const std::string withLaminate = editor_driver::StoredState();
    EXPECT_EQ(Run({{"PLYDIALOG",
                    [](kvDialog* dialog) {
                        Type(dialog, 314, "Renamed");
                        Click(dialog, DLG_OK);
                        EXPECT_EQ(AppGetClosedCode(dialog), 0);
                        Click(dialog, DLG_CANCEL);
                    }}}),
              DLG_CANCEL);
    EXPECT_EQ(editor_driver::StoredState(), withLaminate);
    EXPECT_EQ(GetCurrentItem(IT_PLY), other);
}

TEST_F(PlyDialogTest, CompositionFieldsCompleteAndCheckEachOther)
{
    MessageRecorder recorder;
    // The units are fixed because the texts typed and compared below are numbers in mm, kg/m³ and
    // g/m², while the store holds SI values.
    SelectUnit(QC_THICKNESS, "mm");
    SelectUnit(QC_DENSITY, "kg/m³");
    SelectUnit(QC_MASSUNIT, "g/m²");
    SetItemIntVar(VRP_Physical, 4, ply);
    SetItemIntVar(VRP_Reinforcement, 1, ply);
    SetItemDoubleVar(DBL_MAX, VRP_t, ply);
    SetItemDoubleVar(12.0, VRP_Price, ply);
    SetItemIntVar(VRP_PriceUnit, 1, ply);
    SetItemDoubleVar(0.2e-3, VRP_t, ply);
    Run({{"PLYDIALOG",
          [](kvDialog* dialog) {
              Click(dialog, 323);
              Click(dialog, DLG_OK);
          }},
         {"REINFORCEDDLG", [](kvDialog* dialog) {
              EXPECT_EQ(AppCombo_Count(AppGetControl(dialog, 160)), 3) << "the unidirectional forms";
              // Edit makes the page react to the new text, whereas Type only puts it into the
              // field. With two of the three values given, the page completes the third: 0.125 mm
              // x 1600 kg/m³ = 0.2 kg/m², shown as 200 g/m².
              Edit(dialog, 134, "0.125");
              Edit(dialog, 152, "1600");
              EXPECT_EQ(Text(dialog, 154), "200");
              // Type is used so that the page does not adjust the other fields to 201. The three
              // then disagree when OK checks them, since thickness and density still give 200.
              Type(dialog, 154, "201");
              Click(dialog, DLG_OK);
              EXPECT_EQ(AppGetClosedCode(dialog), 0) << "three that do not agree";
              Type(dialog, 154, "200");
              Type(dialog, 158, "60");
              Type(dialog, 159, "40.5");
              Click(dialog, DLG_OK);
              EXPECT_EQ(AppGetClosedCode(dialog), 0) << "f_1 + f_2 above 100";
              // 60 + 40 is exactly 100 and is accepted, while 60 + 40.5 was refused: the limit
              // itself is allowed.
              Type(dialog, 159, "40");
              // Density and areal mass stay, yet OK does not work out the thickness from them: it
              // is stored as undefined. A price per m² then has no basis, so it is cleared and the
              // price unit changes.
              Type(dialog, 134, "");
              Click(dialog, DLG_OK);
              EXPECT_EQ(AppGetClosedCode(dialog), DLG_OK);
          }}});
    Handle stored = GetCurrentItem(IT_PLY);
    EXPECT_EQ(GetItemDoubleVar(VRP_t, stored), DBL_MAX);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_rho, stored), 1600.0);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_m_A, stored), 0.2) << "200 g/m² in kg/m²";
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_f_1, stored), 60.0);
    EXPECT_EQ(GetItemDoubleVar(VRP_Price, stored), DBL_MAX) << "priced per m² without thickness";
    EXPECT_EQ(GetItemIntVar(stored, VRP_PriceUnit), 2);
    EXPECT_EQ(Count("Thickness, density and mass per unit area do not match"), 1);
    EXPECT_EQ(Count("f_1+f_2 must not be greater than 100%"), 1);
    EXPECT_EQ(Count("Ply price will be cleared"), 1);

    // An areal mass alone needs a thickness.
    Run({{"PLYDIALOG",
          [](kvDialog* dialog) {
              Click(dialog, 315);
              Click(dialog, 323);
              Click(dialog, DLG_CANCEL);
          }},
         {"REINFORCEDDLG", [](kvDialog* dialog) {
              EXPECT_EQ(AppCombo_Count(AppGetControl(dialog, 160)), 10) << "the other forms";
              // The thickness has been undefined since the first run, so removing the density
              // leaves the areal mass alone. That is refused, and the page has to be closed with
              // Cancel because it stays open after a refused OK.
              Type(dialog, 152, "");
              Click(dialog, DLG_OK);
              EXPECT_EQ(AppGetClosedCode(dialog), 0);
              Click(dialog, DLG_CANCEL);
          }}});
    EXPECT_EQ(Count("Mass per unit area requires ply thickness."), 1);
}

TEST_F(PlyDialogTest, EngineeringConstantsCompleteMirrorAndAreChecked)
{
    MessageRecorder recorder;
    SetItemIntVar(VRP_Mechanical, 1, ply);
    // The mechanical page is only a way through to the engineering constants here: 369 opens
    // ENGINEERINGDLG, and OK keeps what that page returned. Both parts of the test use the same
    // driver.
    const auto hub = [](kvDialog* dialog) {
        Click(dialog, 369);
        Click(dialog, DLG_OK);
    };
    Run({{"PLYDIALOG",
          [](kvDialog* dialog) {
              Click(dialog, 324);
              Click(dialog, DLG_OK);
          }},
         {"MECHANICALDLG", hub},
         {"ENGINEERINGDLG", [](kvDialog* dialog) {
              for (int id : {260, 267, 268, 270, 274, 276})
                  EXPECT_FALSE(Enabled(dialog, id)) << id;
              // G is emptied first so that E and nu are the two given values and the page
              // completes G, about 26.92 GPa. The disabled fields must then show the same values
              // as the ones they mirror.
              Type(dialog, 261, "");
              Edit(dialog, 258, "70");
              Edit(dialog, 263, "0.3");
              // G = E / (2 (1 + nu)) = 70 / 2.6 GPa.
              EXPECT_NEAR(std::stod(Text(dialog, 261)), 70.0 / 2.6, 1e-9);
              EXPECT_EQ(Text(dialog, 260), "70");
              EXPECT_EQ(Text(dialog, 276), "0.3");
              EXPECT_EQ(Text(dialog, 268), Text(dialog, 261));
              Edit(dialog, 261, "25"); // all three given: G edited, nu follows
              EXPECT_NEAR(std::stod(Text(dialog, 263)), 70.0 / 50.0 - 1, 1e-12);
              // E stays at 70 whichever of the other two is edited: G = 25 gives nu = 70 / (2 x
              // 25) - 1 = 0.4, and nu = 0.25 gives G = 70 / (2 x 1.25) = 28 GPa.
              Edit(dialog, 263, "0.25"); // nu edited: G follows
              EXPECT_NEAR(std::stod(Text(dialog, 261)), 28.0, 1e-12);
              Click(dialog, DLG_OK);
          }}});
    Handle stored = GetCurrentItem(IT_PLY);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_E_3, stored), 70e9);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_G_23, stored), 28e9);

    // The admissibility checks in order, on an orthotropic ply.
    struct Row {
        const char* e1;
        const char* e2;
        const char* e3;
        const char* nu12;
        const char* nu13;
        const char* nu23;
        int txi; // 0: accepted
    } rows[] = {
        {"10", "100", "", "0.4", "", "", TXI_FMT_NOSENSE1},      // 0.1 - 0.16 < 0
        {"25", "100", "", "0.5", "", "", TXI_FMT_NOSENSE1},      // 0.25 - 0.25 = 0
        {"100", "10", "", "0.3", "", "", 0},                     // E_3 undefined: checks 2 to 4 skipped
        {"10", "10", "100", "0.3", "0.5", "0.3", TXI_FMT_NOSENSE2}, // 0.1 - 0.25 < 0
        {"100", "10", "50", "0.3", "0.3", "0.5", TXI_FMT_NOSENSE3}, // 0.2 - 0.25 < 0
        {"100", "10", "10", "0.3", "0.3", "0.99", TXI_FMT_NOSENSE4},
    };
    SetItemIntVar(VRP_Mechanical, 4, stored);
    // Each refused row is built to reach its own check. The last one passes the pairs, the closest
    // with 10/10 - 0.99² = 0.0199, and fails only when all three ratios act together: 1 - 0.009 -
    // 0.9801 - 0.009 - 0.0178 is about -0.016. The second row shows that a difference of exactly 0
    // is refused too.
    for (const Row& row : rows) {
        RecordedMessages().clear();
        int closed = -1;
        Run({{"PLYDIALOG",
              [](kvDialog* dialog) {
                  Click(dialog, 324);
                  // PLYDIALOG is cancelled even if the page was accepted, so the constants of one
                  // row do not reach the stored ply, and each row starts from the same data.
                  Click(dialog, DLG_CANCEL);
              }},
             {"MECHANICALDLG", hub},
             {"ENGINEERINGDLG", [&](kvDialog* dialog) {
                  // Each field is written in each row, including 268 and 270, which are emptied,
                  // so that nothing the page loaded from the ply takes part in the checks.
                  for (auto [id, text] : {std::pair{258, row.e1}, {260, row.e2}, {267, row.e3}, {263, row.nu12},
                                          {274, row.nu13}, {276, row.nu23}, {268, ""}, {270, ""}})
                      Type(dialog, id, text);
                  Click(dialog, DLG_OK);
                  closed = AppGetClosedCode(dialog);
                  // A closed code of 0 means that OK was refused and the page is still open. It
                  // must then be cancelled for the run to get back to the mechanical page.
                  if (closed == 0)
                      Click(dialog, DLG_CANCEL);
              }}});
        EXPECT_EQ(closed, row.txi == 0 ? DLG_OK : 0) << row.e1 << " " << row.nu12;
        if (row.txi != 0)
            EXPECT_EQ(Count(GetTxiText(row.txi)), 1) << GetTxiText(row.txi);
    }
}

TEST_F(PlyDialogTest, LoweredFirstFailureClearsTheUltimateStressBelowIt)
{
    MessageRecorder recorder;
    Handle first = AddTypedChild(ply, IT_STRESS, VRS_Type, 1);
    Handle ultimate = AddTypedChild(ply, IT_STRESS, VRS_Type, 0);
    EnsureDefaultPlyEnvironment(ply);
    CreateDefaultStrengthSets(FindPlyEnvironment(ply, DBL_MAX, DBL_MAX));
    // In direction 1 the ultimate 1400 MPa lies below the first failure of 1500 MPa and has to go.
    // In direction 2 the ultimate 1600 MPa is above 40 MPa and stays. No field is edited in this
    // test, so accepting the pages is enough to bring on the comparison.
    SetItemDoubleVar(1500e6, VRS_is1t, first);
    SetItemDoubleVar(1400e6, VRS_is1t, ultimate);
    SetItemDoubleVar(1600e6, VRS_is2t, ultimate);
    SetItemDoubleVar(40e6, VRS_is2t, first);
    Run({{"PLYDIALOG",
          [](kvDialog* dialog) {
              Click(dialog, 324);
              Click(dialog, DLG_OK);
          }},
         {"MECHANICALDLG",
          [](kvDialog* dialog) {
              Click(dialog, 369);
              Click(dialog, DLG_OK);
          }},
         {"ENGINEERINGDLG", [](kvDialog* dialog) { Click(dialog, DLG_OK); }}});
    Handle stored = GetCurrentItem(IT_PLY);
    Handle storedUltimate = FindChildItemByIntVar(stored, VRS_Type, IT_STRESS, 0);
    EXPECT_EQ(GetItemDoubleVar(VRS_is1t, storedUltimate), DBL_MAX);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRS_is2t, storedUltimate), 1600e6) << "above its first failure: kept";
    EXPECT_EQ(Count("Some ultimate stress values will be cleared"), 1);
}

TEST_F(PlyDialogTest, ExpansionConductivityAndMoistureDiffusionFields)
{
    SetItemIntVar(VRP_Mechanical, 1, ply);
    Run({{"PLYDIALOG",
          [](kvDialog* dialog) {
              // The two pages open one after the other, each closed by its own driver before the
              // next click. The values checked at the end come from pages opened at two levels, so
              // all the OKs are needed to store them.
              Click(dialog, 324);
              Click(dialog, 123);
              Click(dialog, DLG_OK);
          }},
         {"MECHANICALDLG",
          [](kvDialog* dialog) {
              Click(dialog, 375);
              Click(dialog, 286);
              EXPECT_EQ(Text(dialog, 368), GetTxiText(TXI_GEN_DATAMARK_YES));
              Click(dialog, DLG_OK);
          }},
         {"EXPDLG",
          [](kvDialog* dialog) {
              EXPECT_FALSE(Enabled(dialog, 165));
              // The field counts in units of 1e-6, so 20 is stored as 20e-6. For an isotropic ply
              // the other directions follow 163, and the check of VRP_alpha_3 proves that this
              // reaches the store and not just the display.
              Edit(dialog, 163, "20");
              EXPECT_EQ(Text(dialog, 173), "20");
              Click(dialog, DLG_OK);
          }},
         {"THERMALCONDLG",
          [](kvDialog* dialog) {
              // The same ids play other parts here than in EXPDLG: 173 is the field that can be
              // edited, and 163 and 165 follow it.
              EXPECT_FALSE(Enabled(dialog, 163));
              EXPECT_TRUE(Enabled(dialog, 173));
              Edit(dialog, 173, "0.5");
              EXPECT_EQ(Text(dialog, 163), "0.5");
              EXPECT_EQ(Text(dialog, 165), "0.5");
              Click(dialog, DLG_OK);
          }},
         {"MOISTDIFFDLG", [](kvDialog* dialog) {
              Edit(dialog, 170, "4000");
              // E_0 = 8.314472 x 4273.15 = 35528.987...: 7 significant digits.
              EXPECT_EQ(Text(dialog, 176), "35528.99");
              Type(dialog, 170, "");
              // The way back divides by 8.314472 and subtracts 273.15. The rounded 35528.99 gives
              // about 4000.0005, which at 7 digits shows as 4000 again, so going there and back
              // does not make the value drift.
              Edit(dialog, 176, "35528.99");
              EXPECT_EQ(Text(dialog, 170), "4000");
              // Type empties the field without a reaction, and the Edit with an empty text then
              // tells the page about it. As 176 still has its value, the page fills 170 again
              // instead of accepting the blank.
              Type(dialog, 170, "");
              Edit(dialog, 170, "");
              EXPECT_EQ(Text(dialog, 170), "4000") << "restored from E_0";
              Click(dialog, DLG_OK);
          }}});
    Handle stored = GetCurrentItem(IT_PLY);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_alpha_3, stored), 20e-6);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_lambda_1, stored), 0.5);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_diffus_c, stored), 4000.0);
}

TEST_F(PlyDialogTest, EnvironmentListJoinsThePliesConditionsAndCreatesTheChosenOne)
{
    CreateDefaultStrengthSets(AddPlyEnvironment(other, 23.0, 0.5, "Lab"));
    Handle twin = MakePly("Twin");
    // The same condition under another name. The list joins environments by temperature and
    // moisture, so it gets one entry for both plies, and the name is that of the first, "Lab".
    AddPlyEnvironment(twin, 23.0, 0.5, "Twin lab");
    SetCurrentItem(ply);
    AppSetScriptedAnswers({"ok"}); // no constants in the new environment
    Run({{"PLYDIALOG",
          [](kvDialog* dialog) {
              Click(dialog, 324);
              Click(dialog, DLG_OK);
          }},
         {"MECHANICALDLG", [](kvDialog* dialog) {
              kvWidget* combo = AppGetControl(dialog, 1232);
              ASSERT_EQ(AppCombo_Count(combo), 2) << "nominal, and (23, 0.5) once";
              AppCombo_SetIndex(combo, 1);
              EXPECT_NE(AppCombo_GetText(combo).value_or("").find("- Lab"), std::string::npos);
              // Setting the index does not tell the page of the choice, so the event that a pick
              // by the user would cause is sent by hand. This one lets the page create the
              // environment in the ply.
              AppDispatchMessage(AnyWidget(dialog), 1232, EV_COMBO_PICKED);
              Click(dialog, DLG_OK);
          }}});
    Handle stored = GetCurrentItem(IT_PLY);
    Handle lab = FindPlyEnvironment(stored, 23.0, 0.5);
    ASSERT_NE(lab, nullptr);
    EXPECT_STREQ(GetItemStringVar(VRPV_Name, lab), "Lab");
    // The new environment must come with its full four pairs of strength sets, like the nominal
    // one of a new ply.
    EXPECT_EQ(CountChildItemsOfType(lab, IT_STRESSSET), 8);
}

TEST_F(PlyDialogTest, ModifyOpensThePlyEditor)
{
    // The editor is reached through ModifyItemOfType and not through RunEditor, so the test covers
    // the way from the item type to PLYDIALOG and the passing back of its closing code.
    EXPECT_EQ(RunDriven({{"PLYDIALOG",
                          [](kvDialog* dialog) {
                              EXPECT_EQ(AppGetWindowTitle(dialog), "Ply specification");
                              Type(dialog, 314, "Carbon");
                              Click(dialog, DLG_OK);
                          }}},
                        [] { return ModifyItemOfType(nullptr, -1, IT_PLY); }),
              DLG_OK);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, GetCurrentItem(IT_PLY)), "Carbon");
}

} // namespace

// ---- allowables pages ----

class PlyAllowablesTest : public PlyDialogTest {
protected:
    void SetUp() override
    {
        PlyDialogTest::SetUp();
        SetItemDoubleVar(100e9, VRP_E_1, ply); // E_1 = 100 GPa
        // Type 1 holds the first-failure values and type 0 the ultimate ones. Stored takes the
        // same numbers.
        first = AddTypedChild(ply, IT_STRESS, VRS_Type, 1);
        ultimate = AddTypedChild(ply, IT_STRESS, VRS_Type, 0);
        Handle nominal = EnsureDefaultPlyEnvironment(ply);
        CreateDefaultStrengthSets(nominal);
    }

    // Opens the mechanical data page and, from it, the button's page.
    static void OpenPage(int button, Driver page, Drivers more = {})
    {
        // Assignment replaces a PLYDIALOG driver passed in more, while emplace leaves a
        // MECHANICALDLG driver that is already there. Tests that need to look at the mechanical
        // page therefore pass their own and name the button again in it.
        more["PLYDIALOG"] = [](kvDialog* dialog) {
            Click(dialog, 324);
            Click(dialog, DLG_OK);
        };
        more.emplace("MECHANICALDLG", [button](kvDialog* dialog) {
            Click(dialog, button);
            Click(dialog, DLG_OK);
        });
        // 372 leads to STRAINDLG, and a page given with another button is registered for
        // USTRAINDLG. Tests of other pages pass nullptr here and put the driver under its own
        // dialog name in more.
        if (page)
            more[button == 372 ? "STRAINDLG" : "USTRAINDLG"] = std::move(page);
        AppSetScriptedAnswers({"ok"});
        Run(std::move(more));
    }

    static Handle Stored(int type)
    {
        // Starts from the current ply because the OK of OpenPage has replaced the edited one. The
        // members first and ultimate belong to the ply as it was before and serve only to prepare
        // data.
        return FindChildItemByIntVar(GetCurrentItem(IT_PLY), VRS_Type, IT_STRESS, type);
    }

    Handle first = nullptr, ultimate = nullptr;
};

TEST_F(PlyAllowablesTest, FirstFailureShowsThePartnerAndStoresWhatWasTypedLast)
{
    SetItemIntVar(VRP_Mechanical, 4, ply);
    OpenPage(372, [](kvDialog* dialog) {
        EXPECT_EQ(AppGetWindowTitle(dialog), std::string(GetTxiText(TXI_FMT_FIRSTSTR)) + " - " + GetTextN(VRP_Mechanical, 4));
        Edit(dialog, 181, "1000"); // MPa
        EXPECT_EQ(Text(dialog, 182), "1") << "1000 MPa / 100 GPa = 1 %";
        // 446 marks the strain in 182 as computed, and 448 the stress in 181. The mark moves when
        // the other field of the pair is edited, so the field typed last is the one without a
        // mark.
        EXPECT_EQ(Text(dialog, 446), "(c)");
        Edit(dialog, 182, "1.2");
        EXPECT_EQ(Text(dialog, 181), "1200");
        EXPECT_EQ(Text(dialog, 448), "(c)");
        EXPECT_EQ(Text(dialog, 446), " ");
        Click(dialog, DLG_OK);
    });
    Handle stored = Stored(1);
    // Entered and resulting values are separate variables. VRS_ie1t keeps the typed 1.2 %, VRS_s1t
    // the stress that follows from it, 0.012 x 100e9 = 1200e6, and VRS_is1t stays undefined
    // because the stress was not what the user gave last.
    EXPECT_EQ(GetItemDoubleVar(VRS_is1t, stored), DBL_MAX) << "the derived stress is not entered";
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRS_ie1t, stored), 0.012);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRS_s1t, stored), 1200e6);
}

TEST_F(PlyAllowablesTest, IsotropicCouplingAndClearedFirstFailureClearsUltimate)
{
    SetItemIntVar(VRP_Mechanical, 1, ply);
    MakePlyIsotropic(ply);
    // The ultimate 600 MPa is above the first failure of 500 MPa and so valid at the start. It is
    // lost only because emptying 190 leaves it without a first-failure value to stand on.
    SetItemDoubleVar(500e6, VRS_is1c, first);
    SetItemDoubleVar(600e6, VRS_is1c, ultimate);
    OpenPage(372, [](kvDialog* dialog) {
        EXPECT_FALSE(Enabled(dialog, 184));
        EXPECT_FALSE(Enabled(dialog, 187));
        Edit(dialog, 181, "800");
        EXPECT_EQ(Text(dialog, 184), "800");
        EXPECT_EQ(Text(dialog, 187), "800");
        Type(dialog, 190, "");
        Click(dialog, DLG_OK);
    });
    Handle stored = Stored(1);
    for (int var : {VRS_is1t, VRS_is2t, VRS_is3t})
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(var, stored), 800e6) << var;
    EXPECT_EQ(GetItemDoubleVar(VRS_is1c, Stored(0)), DBL_MAX) << "ultimate without first failure";
}

TEST_F(PlyAllowablesTest, UltimateIsCheckedAgainstFirstFailureInOrder)
{
    MessageRecorder recorder;
    SetItemIntVar(VRP_Mechanical, 4, ply);
    SetItemDoubleVar(1000e6, VRS_is1t, first); // strain 1 %
    SetItemDoubleVar(200e6, VRS_is1c, first);  // strain 0.2 %
    struct Row {
        const char* xt;
        const char* xtStrain;
        const char* xcStrain;
        const char* message; // nullptr: accepted
    } rows[] = {
        {"900", "", "", "Ultimate stress may not be smaller than first failure stress"},
        {"", "", "0.1", "Ultimate strain may not be smaller than first failure strain"},
        {"1500", "1.2", "", "Secant modulus defined by ultimate values is too large"}, // 125 GPa > 100 GPa
        {"1100", "1.5", "0.3", nullptr},
    };
    // The last row passes all the checks: 1100 MPa is above 1000, 1.5 % above 1 %, 0.3 % above 0.2
    // %, and the secant modulus 1100 MPa / 1.5 % is about 73 GPa, below E_1. It has to stay last,
    // because the values compared after the loop are the ones it stores.
    for (const Row& row : rows) {
        RecordedMessages().clear();
        int closed = -1;
        OpenPage(374, [&](kvDialog* dialog) {
            EXPECT_TRUE(Enabled(dialog, 181));
            EXPECT_FALSE(Enabled(dialog, 184)) << "no first-failure Y_t";
            Type(dialog, 181, row.xt);
            Type(dialog, 182, row.xtStrain);
            Type(dialog, 191, row.xcStrain);
            Click(dialog, DLG_OK);
            closed = AppGetClosedCode(dialog);
            // Only the ultimate page is cancelled here. The drivers of OpenPage still accept the
            // mechanical page and the ply, so the ply is committed in each row without the refused
            // values, and the next row opens that ply.
            if (closed == 0)
                Click(dialog, DLG_CANCEL);
        });
        EXPECT_EQ(closed, row.message ? 0 : DLG_OK) << row.xt;
        if (row.message)
            EXPECT_EQ(Count(row.message), 1) << row.message;
    }
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRS_is1t, Stored(0)), 1100e6);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRS_ie1c, Stored(0)), 0.003);
}

TEST_F(PlyAllowablesTest, EachStrengthSetKeepsItsValues)
{
    SetItemIntVar(VRP_Mechanical, 4, ply);
    OpenPage(372, [](kvDialog* dialog) {
        kvWidget* combo = AppGetControl(dialog, 1235);
        ASSERT_EQ(AppCombo_Count(combo), 4);
        EXPECT_EQ(AppCombo_GetText(combo).value_or(""), "Nominal");
        Edit(dialog, 181, "1000");
        // The focus event is sent before the index changes and the pick after it, in the order of
        // a user opening the list. The page can then still connect the 1000 MPa on screen with the
        // set being left.
        AppDispatchMessage(AnyWidget(dialog), 1235, EV_COMBO_FOCUS);
        AppCombo_SetIndex(combo, 1);
        AppDispatchMessage(AnyWidget(dialog), 1235, EV_COMBO_PICKED);
        EXPECT_EQ(Text(dialog, 181), "") << "A-values are empty";
        Edit(dialog, 181, "800");
        Click(dialog, DLG_OK);
    });
    Handle nominal = FindPlyEnvironment(GetCurrentItem(IT_PLY), DBL_MAX, DBL_MAX);
    std::vector<double> values;
    for (Handle set = FirstChild(nominal); set != nullptr; set = set->next)
        if (GetItemIntVar(set, VRSS_Type) == 1)
            values.push_back(GetItemDoubleVar(VRSS_is1t, set));
    // A fatal check, because the lines below index into the vector.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_DOUBLE_EQ(values[0], 1000e6);
    EXPECT_DOUBLE_EQ(values[1], 800e6);
    EXPECT_STREQ(GetItemStringVar(VRPV_StrengthSetName, nominal), "Nominal") << "the ply editor's OK selects again "
                                                                             "the set it opened with";
}

// ---- environments, strength sets and toughness ----

TEST_F(PlyAllowablesTest, EnvironmentsPageChecksItsFieldsAndConditions)
{
    MessageRecorder recorder;
    auto cell = [](kvDialog* dialog, int row, int column) {
        return AppTree_GetCellText(AppGetControl(dialog, 106), row, column);
    };
    Handle generated = AddPlyEnvironment(ply, 50.0, 0.0, "made");
    SetItemIntVar(VRPV_type, 1, generated);
    OpenPage(245, nullptr,
             {{"MECHANICALDLG",
               [](kvDialog* dialog) {
                   // The id 245 has two uses: on the mechanical page it opens PLYENVIRONMENTDLG,
                   // and inside that page it adds an entry.
                   Click(dialog, 245);
                   Click(dialog, DLG_OK);
               }},
              {"PLYENVIRONMENTDLG", [&](kvDialog* dialog) {
                   kvWidget* list = AppGetControl(dialog, 106);
                   ASSERT_EQ(AppTree_Count(list), 1) << "the generated environment is not listed";
                   // The added environment starts without temperature and moisture, the same
                   // condition as the nominal one. Since an environment is found by this pair, OK
                   // refuses two that share it.
                   Click(dialog, 245);
                   Click(dialog, DLG_OK);
                   EXPECT_EQ(AppGetClosedCode(dialog), 0) << "two at the undefined condition";
                   // Selecting the row by code does not load it into the fields. The selection
                   // event does that, and without it the edits below would not apply to the new
                   // environment.
                   AppTree_SelectTopItem(1, list);
                   AppDispatchMessage(AnyWidget(dialog), 106, EV_SELECTION);
                   EXPECT_EQ(Text(dialog, 130), "unnamed");
                   Edit(dialog, 1240, "warm");
                   EXPECT_EQ(cell(dialog, 1, 1), "-") << "a refused value stays as it was";
                   Edit(dialog, 1240, "40");
                   EXPECT_EQ(cell(dialog, 1, 1), "40");
                   Click(dialog, DLG_OK);
                   EXPECT_EQ(AppGetClosedCode(dialog), 0) << "temperature without moisture";
                   // The typed moisture is in percent, so 1 is stored as 0.01, the value used in
                   // the search below. With both numbers given the condition is complete and
                   // differs from the undefined one.
                   Edit(dialog, 1241, "1");
                   Click(dialog, DLG_OK);
                   EXPECT_EQ(AppGetClosedCode(dialog), DLG_OK);
               }}});
    EXPECT_EQ(Count("Each environment must have unique temperature / moisture pair"), 1);
    EXPECT_EQ(Count("Temperature and moisture must be defined for all environments"), 1);
    EXPECT_EQ(Count("warm"), 1) << "the field reader quotes the text";
    Handle stored = GetCurrentItem(IT_PLY);
    Handle warm = FindPlyEnvironment(stored, 40.0, 0.01);
    ASSERT_NE(warm, nullptr);
    EXPECT_EQ(CountChildItemsOfType(warm, IT_STRESSSET), 8);
}

TEST_F(PlyAllowablesTest, StrengthSetsAreCreatedOnceAndNeverRenamedOntoAnother)
{
    MessageRecorder recorder;
    SetItemIntVar(VRP_Mechanical, 4, ply);
    OpenPage(372, [](kvDialog* dialog) {
        Click(dialog, 1236);
        // Click returns only after the page it opened has closed, so the list in this combo
        // already has the pair added there, and the order of the two lines matters.
        EXPECT_EQ(AppCombo_Count(AppGetControl(dialog, 1235)), 5) << "four default names and unnamed";
        Click(dialog, DLG_OK);
    },
             {{"PLYENVIRONMENTDLG", [](kvDialog* dialog) {
                   EXPECT_EQ(AppGetWindowTitle(dialog), "Ply Strength Sets");
                   kvWidget* list = AppGetControl(dialog, 106);
                   EXPECT_EQ(AppTree_Count(list), 4);
                   // The second click adds nothing, because an unnamed pair exists already. A name
                   // therefore identifies one pair, and the refused change to "A-values" below
                   // keeps the same rule for renaming.
                   Click(dialog, 245);
                   Click(dialog, 245);
                   ASSERT_EQ(AppTree_Count(list), 5) << "one unnamed pair";
                   AppTree_SelectTopItem(4, list);
                   AppDispatchMessage(AnyWidget(dialog), 106, EV_SELECTION);
                   Edit(dialog, 130, "A-values");
                   EXPECT_EQ(Text(dialog, 130), "unnamed") << "the old name stays";
                   EXPECT_EQ(AppTree_Count(list), 5);
                   Edit(dialog, 130, "Design");
                   EXPECT_EQ(AppTree_GetCellText(list, 4, 0), "Design");
                   Click(dialog, DLG_OK);
               }}});
    EXPECT_EQ(Count("A strength set named \"A-values\" exists already in this environment"), 1);
    Handle nominal = FindPlyEnvironment(GetCurrentItem(IT_PLY), DBL_MAX, DBL_MAX);
    int design = 0;
    // The comparison adds 1 for each match. Two are expected because a name stands for a pair of
    // sets, one for first-failure and one for ultimate values, and both must have been renamed.
    for (Handle set = FirstChild(nominal); set != nullptr; set = set->next)
        design += std::string(GetItemStringVar(VRSS_Name, set)) == "Design";
    EXPECT_EQ(design, 2);
}

TEST_F(PlyAllowablesTest, ToughnessFieldsAreReadWithTheFieldReader)
{
    MessageRecorder recorder;
    OpenPage(1529, nullptr,
             {{"MECHANICALDLG",
               [](kvDialog* dialog) {
                   Click(dialog, 1529);
                   EXPECT_EQ(Text(dialog, 1530), GetTxiText(TXI_GEN_DATAMARK_YES));
                   Click(dialog, DLG_OK);
               }},
              {"FRACTOUGHDLG", [](kvDialog* dialog) {
                   Type(dialog, 1531, "0.3");
                   // A comma is not taken as a decimal point, and the text is not cut down to 1
                   // either: OK is refused, the text is reported, and the page stays open for the
                   // correction.
                   Type(dialog, 1534, "1,5");
                   Click(dialog, DLG_OK);
                   EXPECT_EQ(AppGetClosedCode(dialog), 0);
                   Type(dialog, 1534, "1.5");
                   Click(dialog, DLG_OK);
               }}});
    EXPECT_EQ(Count("1,5"), 1);
    Handle stored = GetCurrentItem(IT_PLY);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_G_IC, stored), ConvertFromUnit(QC_LAMSTIFF, 0.3));
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_MMIP, stored), 1.5);
}

TEST_F(PlyAllowablesTest, StatisticalDistributionsCompleteEachOtherAndAreChecked)
{
    MessageRecorder recorder;
    SetItemIntVar(VRP_Mechanical, 1, ply);
    MakePlyIsotropic(ply);
    auto rows = [](kvDialog* dialog) { return DlgGetListStrings(AppGetControl(dialog, 106)); };
    // Both helpers change the control and then send its event, because the page learns of a choice
    // only from the event. pick is for the distribution of the selected row, and select changes
    // the row.
    auto pick = [](kvDialog* dialog, int distribution) {
        AppCombo_SetIndex(AppGetControl(dialog, 1250), distribution);
        AppDispatchMessage(AnyWidget(dialog), 1250, EV_COMBO_PICKED);
    };
    auto select = [](kvDialog* dialog, int row) {
        AppListBox_Select(row, AppGetControl(dialog, 106));
        AppDispatchMessage(AnyWidget(dialog), 106, EV_SELECTION);
    };
    OpenPage(1227, nullptr,
             {{"MECHANICALDLG",
               [](kvDialog* dialog) {
                   Click(dialog, 1227);
                   EXPECT_EQ(Text(dialog, 1228), GetTxiText(TXI_GEN_DATAMARK_YES));
                   Click(dialog, DLG_OK);
               }},
              {"PLYPROPABDLG", [&](kvDialog* dialog) {
                   // E_1 (100 GPa), G_12 and nu_12 of the carbon ply are listed.
                   ASSERT_EQ(rows(dialog).size(), 3u);
                   select(dialog, 0);
                   pick(dialog, 1);
                   // The deviation and the coefficient of variation are tied by the value of the
                   // constant, here E_1 = 100 GPa: 10 / 100 = 0.1, and back 0.2 x 100 = 20.
                   // Choosing distribution 0 empties both.
                   Edit(dialog, 1255, "10");
                   EXPECT_EQ(Text(dialog, 1256), "0.1");
                   Edit(dialog, 1256, "0.2");
                   EXPECT_EQ(Text(dialog, 1255), "20");
                   pick(dialog, 0);
                   EXPECT_EQ(Text(dialog, 1255), "");
                   EXPECT_EQ(Text(dialog, 1256), "");
                   pick(dialog, 1);
                   // 1 is the largest coefficient allowed, so it passes where the 1.5 for G_12 is
                   // refused. It makes the deviation as large as E_1 itself, which is why 100e9 is
                   // expected in the store.
                   Edit(dialog, 1256, "1");
                   select(dialog, 1); // G_12
                   pick(dialog, 2);
                   Edit(dialog, 1256, "1.5");
                   Click(dialog, DLG_OK);
                   EXPECT_EQ(AppGetClosedCode(dialog), 0);
                   Edit(dialog, 1256, "0.05");
                   EXPECT_EQ(rows(dialog).size(), 2u) << "nu_12 leaves: E_1 and G_12 both vary";
                   Click(dialog, DLG_OK);
               }}});
    EXPECT_EQ(Count("Coefficient of variation must be > 0 and <= 1"), 1);
    Handle stored = GetCurrentItem(IT_PLY);
    // The tables hold one entry for each constant that varies, in the order of the list: index 0
    // is E_1 and index 1 is G_12. The fatal check protects the indexed reads that follow.
    ASSERT_EQ(GetItemTblCount(VRP_StdDev, stored), 2);
    EXPECT_STREQ(GetItemStrTblVar(VRP_StatVarName, stored, 0), "VRP_E_1");
    EXPECT_DOUBLE_EQ(GetItemDoubleTblVar(VRP_StdDev, stored, 0), 100e9);
    EXPECT_EQ(GetItemIntTblVar(VRP_Distribution, stored, 1), 2);
    EXPECT_DOUBLE_EQ(GetItemDoubleTblVar(VRP_StdDev, stored, 1), 0.05 * CarbonEpoxy.G12);
}

TEST_F(PlyDialogTest, ProductAndProcessingPagesOfAPly)
{
    MessageRecorder recorder;
    // Without a thickness the page does not offer the price per area, although the ply has one.
    // The test wants the stored 5.0 to survive an OK on a page that shows the field empty.
    SetItemDoubleVar(DBL_MAX, VRP_t, ply);
    SetItemDoubleVar(5.0, VRP_PricePerArea, ply);
    Run({{"PLYDIALOG",
          [](kvDialog* dialog) {
              Click(dialog, 326);
              Click(dialog, 325);
              EXPECT_EQ(Text(dialog, 330), GetTxiText(TXI_GEN_DATAMARK_YES));
              Click(dialog, DLG_OK);
          }},
         {"PRODUCTDLG",
          [](kvDialog* dialog) {
              EXPECT_EQ(Text(dialog, 658), "Ply:");
              EXPECT_FALSE(Enabled(dialog, 605)) << "no thickness: no price per area";
              EXPECT_EQ(Text(dialog, 244), "");
              Type(dialog, 242, "Maker");
              Click(dialog, DLG_OK);
          }},
         {"PROCESSINGDLG", [](kvDialog* dialog) {
              EXPECT_EQ(Text(dialog, 314), "Ply : CE");
              // 201 characters are one too many, and 200 are just allowed. The temporary string
              // lives until the end of the call, so its pointer stays valid while Type reads it.
              Type(dialog, 327, std::string(201, 'x').c_str());
              Click(dialog, DLG_OK);
              EXPECT_EQ(AppGetClosedCode(dialog), 0);
              Type(dialog, 327, std::string(200, 'x').c_str());
              Type(dialog, 235, "120");
              Click(dialog, DLG_OK);
          }}});
    Handle stored = GetCurrentItem(IT_PLY);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_PricePerArea, stored), 5.0) << "the per-area price stays";
    EXPECT_STREQ(GetItemStringVar(VRP_Manufacturer, stored), "Maker");
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_temp, stored), 120.0);
    EXPECT_EQ(std::string(GetItemStringVar(VRP_ProcComment, stored)).size(), 200u);
    EXPECT_EQ(Count("Max length of comment is 200 characters"), 1);
}

TEST_F(PlyAllowablesTest, AnEnvironmentDeletedInTheEditorGivesWayToTheFirst)
{
    Handle room = AddPlyEnvironment(ply, 20.0, 0.0, "RT");
    CreateDefaultStrengthSets(room);
    // Design exists in this environment alone. When the environment goes, both the condition and
    // the set name chosen in the ply lose their target, and each needs a replacement that exists.
    AddStrengthSet(room, "Design", 1);
    SetItemStringVar(VRPV_StrengthSetName, room, "Design");
    // The ply names its current environment by temperature and moisture and not by a handle, so
    // these two lines make the environment at 20 degrees the chosen one before it is deleted.
    SetItemDoubleVar(20.0, VRP_Env_Temp, ply);
    SetItemDoubleVar(0.0, VRP_Env_Moist, ply);
    OpenPage(245, nullptr,
             {{"MECHANICALDLG",
               [](kvDialog* dialog) {
                   Click(dialog, 245);
                   Click(dialog, DLG_OK);
               }},
              {"PLYENVIRONMENTDLG", [](kvDialog* dialog) {
                   kvWidget* list = AppGetControl(dialog, 106);
                   ASSERT_EQ(AppTree_Count(list), 2);
                   AppTree_SelectTopItem(1, list);
                   // 246 deletes the selected row, here the one at 20 degrees, since the nominal
                   // environment is at index 0. The choice moves to the first environment, whose
                   // undefined temperature reads as DBL_MAX.
                   Click(dialog, 246);
                   EXPECT_EQ(AppTree_Count(list), 1);
                   Click(dialog, DLG_OK);
               }}});
    Handle stored = GetCurrentItem(IT_PLY);
    EXPECT_EQ(FindPlyEnvironment(stored, 20.0, 0.0), nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRP_Env_Temp, stored), DBL_MAX) << "the nominal environment, first of the ply";
    Handle nominal = FindPlyEnvironment(stored, DBL_MAX, DBL_MAX);
    EXPECT_STREQ(GetItemStringVar(VRPV_StrengthSetName, nominal), "Nominal") << "it has no Design: its first set";
}
