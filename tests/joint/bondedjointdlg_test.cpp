// The bonded joint object dialog and its lay-out dialogs, driven headless
// through their procedures: the type radios locked by a lay-out value, the
// working copies of both levels, the candidate lists, the adhesive thickness
// a ply brings, the order of the OK checks, and the scarf geometry derived
// from the laminate thicknesses (checked against hand values).
#include "laminate/laminate_fixture.h"
#include "joint/dialog_driver.h"
#include "support/messages.h"

#include "casefile/casefile.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "joint/joint.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace {

using namespace jointdialogs;

// The index is set before the event goes out, so the dialog procedure finds the new choice when it
// handles EV_COMBO_PICKED.
void Pick(kvDialog* dialog, int id, int index)
{
    AppCombo_SetIndex(AppGetControl(dialog, id), index);
    AppDispatchMessage(AnyWidget(dialog), id, EV_COMBO_PICKED);
}

// Reads a field back as an SI value, the counterpart of Enter, so expectations can be written in
// metres whatever the display unit. The quantity stays an int, as in Enter, and is cast here.
double Shown(kvDialog* dialog, int id, int quantity)
{
    return DlgGetEditDouble(dialog, id, static_cast<QuantityCode>(quantity), FieldReport::Silent);
}

// The text can only be read for the selected entry, so the loop moves the selection through the
// list and puts it back afterwards. No EV_COMBO_PICKED is dispatched here, which keeps the listing
// from counting as a user's choice.
std::vector<std::string> Entries(kvDialog* dialog, int id)
{
    kvWidget* combo = AppGetControl(dialog, id);
    std::vector<std::string> entries;
    const int saved = AppCombo_GetIndex(combo);
    for (int i = 0; i < AppCombo_Count(combo); ++i) {
        AppCombo_SetIndex(combo, i);
        entries.push_back(AppCombo_GetText(combo).value_or(""));
    }
    AppCombo_SetIndex(combo, saved);
    return entries;
}

// While a dialog runs this is the working copy being edited, not the stored joint. After a
// committed lay-out it is the copy that took the stored joint's place.
Handle CurrentJoint()
{
    return GetCurrentItem(IT_JOINT);
}

// Fixture with one stored joint, "Splice", three laminates of 4, 3 and 2 mm and two adhesives: a
// film ply with its own thickness and a resin without one. Tests change the stored joint first,
// then start a dialog with Run or RunLayout. Their drivers act inside the modal call, and the
// checks on the outcome follow once it has returned.
class BondedJointDialogTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedBank_ = AppSettings.DataBankDir;
        // AppSettings is global, so the previous directory is kept and put back in TearDown.
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
        RegisterJointDialogs();
        MakePly("CFRP", {181e9, 10.3e9, 7.17e9, 0.28, 0.001});
        film = MakePly("Film", {3e9, 3e9, 1.1e9, 0.35, 0.0002});
        // This value is what brings the film into the adhesive lists; the CFRP ply, which lacks
        // it, is not offered there. The lists show the film ahead of the resin, so index 0 is Film
        // and index 1 is Resin.
        SetItemIntVar(VRP_Physical, 5, film);
        Handle matrix = CreateStoreItem(IT_MATRIX);
        SetItemStringVar(VRMA_Name, matrix, "Resin");
        // The creation order is also the order in the laminate lists: Thick is index 0, Thin 1 and
        // Core 2. Tests pick by these indices, so a laminate put in front would shift them.
        for (auto [name, h] : {std::pair{"Thick", 0.004}, std::pair{"Thin", 0.003}, std::pair{"Core", 0.002}}) {
            Handle laminate = MakeLaminate(name);
            Layer("CFRP", 0.0);
            // The thickness is written directly instead of following from the single 1 mm ply, so
            // the scarf tests can compute with round values of h.
            SetItemDoubleVar(h, VRL_h, laminate);
        }
        joint = CreateStoreItem(IT_JOINT);
        SetItemStringVar(VRJ_Name, joint, "Splice");
    }
    void TearDown() override
    {
        // The working copy has to go while the store still exists, hence before the base class
        // tears it down.
        FreeWorkingCopy();
        // Drops a shown-dialog hook that a failed assertion may have left behind; it could hold
        // references to locals of the finished test.
        AppHooks = AppHookTable();
        AppSettings.DataBankDir = savedBank_;
        LaminateTest::TearDown();
    }

    // Runs BONDEDJOINTDLG on the joint; each dialog shown is driven by the
    // driver of its template (a dialog without one is closed).
    int Run(std::map<std::string, Driver> drivers)
    {
        SetCurrentItem(joint);
        // The hook fires for nested dialogs too. When a driver clicks the lay-out button, the
        // lay-out dialog is shown, driven and closed within that Click, and the outer driver then
        // carries on. The map is captured by value, so the hook owns its drivers.
        AppHooks.dialogShown = [drivers](kvDialog* dialog) {
            const auto driver = drivers.find(dialog->templateName);
            if (driver != drivers.end())
                driver->second(dialog);
            else
                AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
        };
        const int code = AppRunDialog(nullptr, "BONDEDJOINTDLG", HandleBondedJointDlg, IT_JOINT);
        AppHooks.dialogShown = nullptr;
        return code;
    }

    // Runs one lay-out dialog directly on an unlinked copy of the joint of
    // the type, as the object dialog does; the copy left current is freed.
    int RunLayout(int type, const char* name, DialogProc proc, Driver driver)
    {
        // Has to come first: it frees the copy of a previous run and refreshes the joint handle,
        // which an earlier OK may have made stale. Only then may the type be written through that
        // handle.
        FreeWorkingCopy();
        SetItemIntVar(VRJ_Type, type, joint);
        // The copy is taken after the type is set, so it carries the type and whatever the test
        // stored in the joint beforehand.
        SetCurrentItem(CopyItem(joint));
        // One driver serves every dialog shown during the run, so a driver that opens a further
        // dialog must tell them apart by template name.
        AppHooks.dialogShown = [driver](kvDialog* dialog) { driver(dialog); };
        const int code = AppRunDialog(nullptr, name, proc, 0);
        AppHooks.dialogShown = nullptr;
        return code;
    }

    static Handle Stored() { return GetNthItem(0, IT_JOINT); }

    // A working copy is recognised by its null parent; a stored joint has a parent and must not be
    // freed here. The current item is then pointed at the stored joint, so it does not keep
    // referring to freed memory.
    void FreeWorkingCopy()
    {
        Handle current = CurrentJoint();
        if (current != nullptr && current->parent == nullptr)
            FreeItem(current);
        // A committed dialog has replaced the joint.
        joint = Stored();
        if (joint != nullptr)
            SetCurrentItem(joint);
    }

    // Valid until an OK commits, because the copy then takes the joint's place. Only
    // FreeWorkingCopy renews it.
    Handle joint = nullptr;
    Handle film = nullptr;
    std::string savedBank_;
};

// Indexed by joint type: position k is the radio of the JT_ value k, which is why the ids are not
// in ascending order. 783 is the single lap, 779 the double scarf and 781 the bonded doubler.
constexpr int Radios[7] = {783, 785, 787, 789, 791, 779, 781};

} // namespace

// The first run has no lay-out value, so all radios are free and OK is refused. The second has a
// single adhesive thickness, which locks the type and is enough for OK.
TEST_F(BondedJointDialogTest, TheTypeIsFreeUntilALayOutValueExistsAndOkNeedsOne)
{
    Lines lines;
    Run({{"BONDEDJOINTDLG", [&](kvDialog* dialog) {
              for (int id : Radios)
                  EXPECT_TRUE(Enabled(dialog, id)) << id;
              EXPECT_TRUE(DlgIsChecked(dialog, 783));
              // A refused OK leaves the dialog open, so Cancel is needed to end the modal run.
              lines = PressOk(dialog);
              Click(dialog, DLG_CANCEL);
          }}});
    EXPECT_EQ(lines, Lines{"Lay-out must be specified"});

    // One value of the seven is enough to fix the type.
    SetItemIntVar(VRJ_Type, JT_DOUBLELAP, joint);
    SetItemDoubleVar(0.0001, VRJ_Adh2Ta, joint);
    const int code = Run({{"BONDEDJOINTDLG", [](kvDialog* dialog) {
                               for (int k = 0; k < 7; ++k)
                                   EXPECT_EQ(Enabled(dialog, Radios[k]), k == JT_DOUBLELAP) << k;
                               EXPECT_EQ(AppGetText(AppGetControl(dialog, 795)), GetTxiText(TXI_GEN_DATAMARK_YES));
                               EXPECT_EQ(PressOk(dialog), Lines{});
                           }}});
    EXPECT_EQ(code, DLG_OK);
    // Still one joint: committing replaces the stored item and does not add a second.
    EXPECT_EQ(GetItemsOfType(IT_JOINT).size(), 1u);
}

TEST_F(BondedJointDialogTest, CancellingTheObjectDialogDropsTheLayOutOfBothLevels)
{
    // Stays -1 if the lay-out dialog is never shown, so the later comparison also proves that it
    // opened.
    int typeInLayout = -1;
    const int code = Run({{"BONDEDJOINTDLG",
                           [](kvDialog* dialog) {
                               // The double scarf type is stored before its lay-out opens.
                               AppSetCheck(dialog, 783, 0);
                               // Radios are switched by hand, the old one off and the new one on,
                               // since setting a check from code is not a user's click.
                               AppSetCheck(dialog, 779, 1);
                               Click(dialog, 793);
                               // The double scarf lay-out was cancelled and left no value, so the
                               // type can still go back to single lap.
                               AppSetCheck(dialog, 779, 0);
                               AppSetCheck(dialog, 783, 1);
                               Click(dialog, 793);
                               // The lay-out's OK reached only the object dialog's working copy.
                               // The Cancel below must drop it again, along with the type.
                               EXPECT_EQ(GetItemDoubleVar(VRJ_Length, CurrentJoint()), 0.05);
                               for (int k = 1; k < 7; ++k)
                                   EXPECT_FALSE(Enabled(dialog, Radios[k])) << k;
                               Click(dialog, DLG_CANCEL);
                           }},
                          {"JOINTDSCLAYOUTDLG",
                           [&](kvDialog* dialog) {
                               typeInLayout = GetItemIntVar(CurrentJoint(), VRJ_Type);
                               Click(dialog, DLG_CANCEL);
                           }},
                          {"JOINTSLLAYOUTDLG", [](kvDialog* dialog) {
                               Enter(dialog, 803, 0.05, QC_LENGTH);
                               EXPECT_EQ(PressOk(dialog), Lines{});
                           }}});
    EXPECT_EQ(code, DLG_CANCEL);
    EXPECT_EQ(typeInLayout, JT_DOUBLESCARF);
    // The same handle shows that the stored joint was never replaced; DBL_MAX below is the mark of
    // an unset value.
    EXPECT_EQ(Stored(), joint);
    EXPECT_EQ(GetItemsOfType(IT_JOINT).size(), 1u);
    EXPECT_EQ(GetItemDoubleVar(VRJ_Length, joint), DBL_MAX);
    EXPECT_EQ(GetItemIntVar(joint, VRJ_Type), JT_SINGLELAP);
}

TEST_F(BondedJointDialogTest, LapLayOutsOfferTheirCandidatesAndCheckLengthBeforeThickness)
{
    // A laminate of another kind is never offered.
    Handle theta = MakeLaminate("Angle family");
    // Lam1 now names a laminate that the lists leave out, so the dialog falls back to the first
    // entry, Thick, and OK stores that name.
    SetItemIntVar(VRL_Type, 1, theta);
    SetItemStringVar(VRJ_Lam1, joint, "Angle family");
    SetItemStringVar(VRJ_Adh2, joint, "Resin");
    const int code = RunLayout(JT_DOUBLESTRAP, "JOINTDSLAYOUTDLG", HandleJointLayoutDlg, [](kvDialog* dialog) {
        EXPECT_EQ(Entries(dialog, 797), (Lines{"Thick", "Thin", "Core"}));
        EXPECT_EQ(Entries(dialog, 813), (Lines{"Film", "Resin"}));
        EXPECT_EQ(DlgGetComboIndex(dialog, 797), 0);
        // The film brings its thickness; the resin's is typed.
        EXPECT_FALSE(Enabled(dialog, 799));
        EXPECT_NEAR(Shown(dialog, 799, QC_THICKNESS), 0.0002, 1e-15);
        EXPECT_EQ(DlgGetComboIndex(dialog, 813), 1);
        EXPECT_TRUE(Enabled(dialog, 815));
        // The length and the resin thickness are both missing here, yet only the length is
        // reported. Once it is typed, the thickness message follows, which fixes the order of the
        // checks.
        EXPECT_EQ(PressOk(dialog), Lines{"Dimensions must be specified"});
        Enter(dialog, 803, 0.1, QC_LENGTH);
        EXPECT_EQ(PressOk(dialog), Lines{"Value must be specified"});
        Enter(dialog, 815, 0.0003, QC_THICKNESS);
        Pick(dialog, 814, 2);
        EXPECT_EQ(PressOk(dialog), Lines{});
    });
    EXPECT_EQ(code, DLG_OK);
    Handle edited = CurrentJoint();
    ASSERT_NE(edited, joint) << "the copy replaces the stored joint";
    EXPECT_STREQ(GetItemStringVar(VRJ_Lam1, edited), "Thick");
    EXPECT_STREQ(GetItemStringVar(VRJ_Lam3, edited), "Core");
    EXPECT_STREQ(GetItemStringVar(VRJ_Adh1, edited), "Film");
    EXPECT_NEAR(GetItemDoubleVar(VRJ_Adh1Ta, edited), 0.0002, 1e-15);
    EXPECT_NEAR(GetItemDoubleVar(VRJ_Adh2Ta, edited), 0.0003, 1e-15);
    // The whole strap length "2L" is stored as typed.
    EXPECT_NEAR(GetItemDoubleVar(VRJ_Length, edited), 0.1, 1e-15);
}

TEST_F(BondedJointDialogTest, ALayOutWithoutCandidatesRefusesOk)
{
    // Changing the kind of each laminate empties the candidate list without deleting anything from
    // the store.
    for (Handle laminate : GetItemsOfType(IT_LAMINATE))
        SetItemIntVar(VRL_Type, 2, laminate);
    Lines lines;
    const int code = RunLayout(JT_SINGLELAP, "JOINTSLLAYOUTDLG", HandleJointLayoutDlg, [&](kvDialog* dialog) {
        // With a length typed, the missing dimensions cannot be the reason for the refusal.
        Enter(dialog, 803, 0.05, QC_LENGTH);
        lines = PressOk(dialog);
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(code, DLG_CANCEL);
    EXPECT_EQ(lines, Lines{"No laminates in the active case"});
    // The copy is still current after Cancel, and its length is unset although 0.05 was typed.
    EXPECT_EQ(GetItemDoubleVar(VRJ_Length, CurrentJoint()), DBL_MAX);
}

TEST_F(BondedJointDialogTest, SingleScarfDerivesTheOtherTipFromTheLaminateThicknesses)
{
    SetItemStringVar(VRJ_Lam1, joint, "Thick");
    SetItemStringVar(VRJ_Lam2, joint, "Thin");
    const int code = RunLayout(JT_SINGLESCARF, "JOINTSSCLAYOUTDLG", HandleSingleScarfLayoutDlg, [](kvDialog* dialog) {
        // h1 = 4 mm, h2 = 3 mm: equal scarf depths, t_2 = t_1 - (h1 - h2).
        Enter(dialog, 830, 0.001, QC_THICKNESS);
        // The typed tip is kept apart from the resulting VRJ_t1 and VRJ_t2. Here t_2 = 1 - (4 - 3)
        // = 0 mm, and its field is greyed because it is derived.
        EXPECT_NEAR(GetItemDoubleVar(VRJ_input_t1, CurrentJoint()), 0.001, 1e-15);
        EXPECT_FALSE(Enabled(dialog, 816));
        EXPECT_NEAR(Shown(dialog, 816, QC_THICKNESS), 0.0, 1e-15);
        // Only one tip may be typed. Emptying it frees the other field, and the derivation then
        // runs backwards: t_2 = 1 mm gives t_1 = 1 + (4 - 3) = 2 mm.
        AppEdit_SetText("", AppGetControl(dialog, 830));
        AppDispatchMessage(AnyWidget(dialog), 830, EV_EDIT_FOCUS_OUT);
        EXPECT_TRUE(Enabled(dialog, 816));
        Enter(dialog, 816, 0.001, QC_THICKNESS);
        EXPECT_FALSE(Enabled(dialog, 830));
        EXPECT_NEAR(Shown(dialog, 830, QC_THICKNESS), 0.002, 1e-15);
        Enter(dialog, 803, 0.02, QC_LENGTH);
        // Index 1 is the resin, which brings no thickness, so the adhesive thickness is typed
        // next.
        Pick(dialog, 770, 1);
        Enter(dialog, 799, 0.0002, QC_THICKNESS);
        // t_1 = h1 is no scarf.
        AppEdit_SetText("", AppGetControl(dialog, 816));
        AppDispatchMessage(AnyWidget(dialog), 816, EV_EDIT_FOCUS_OUT);
        Enter(dialog, 830, 0.004, QC_THICKNESS);
        EXPECT_EQ(PressOk(dialog), Lines{"Value must be in range 0 <= t_1 < h1"});
        Enter(dialog, 830, 0.001, QC_THICKNESS);
        EXPECT_EQ(PressOk(dialog), Lines{});
    });
    EXPECT_EQ(code, DLG_OK);
    Handle edited = CurrentJoint();
    EXPECT_NEAR(GetItemDoubleVar(VRJ_t1, edited), 0.001, 1e-15);
    EXPECT_NEAR(GetItemDoubleVar(VRJ_t2, edited), 0.0, 1e-15);
    EXPECT_STREQ(GetItemStringVar(VRJ_Adh1, edited), "Resin");
}

TEST_F(BondedJointDialogTest, DoubleScarfDerivesTheAngleAndTheOuterParts)
{
    // h1 = 2 mm, h2 = 4 mm, t_1 = 0, L = 20 mm, t_a = 0.2 mm.
    SetItemStringVar(VRJ_Lam1, joint, "Core");
    SetItemStringVar(VRJ_Lam2, joint, "Thick");
    SetItemStringVar(VRJ_Adh1, joint, "Resin");
    // The slope is 1 mm, half of the 2 mm laminate, over the 20 mm length.
    const double alpha = std::atan(0.05);
    const int code = RunLayout(JT_DOUBLESCARF, "JOINTDSCLAYOUTDLG", HandleDoubleScarfLayoutDlg, [&](kvDialog* dialog) {
        Enter(dialog, 803, 0.02, QC_LENGTH);
        Enter(dialog, 830, 0.0, QC_THICKNESS);
        Enter(dialog, 799, 0.0002, QC_THICKNESS);
        Enter(dialog, 844, 0.001, QC_THICKNESS);
        Handle edited = CurrentJoint();
        EXPECT_NEAR(GetItemDoubleVar(VRJ_alpha, edited), alpha, 1e-15);
        // The angle is stored in radians and shown in degrees.
        EXPECT_NEAR(Shown(dialog, 841, QC_PLAIN), alpha * 180.0 / M_PI, 1e-12);
        // The adhesive is cut at the scarf angle, so each of its two layers takes t_a / cos(alpha)
        // of the height. In mm: 4 - 2 - 1 - 0.4005 = 0.5995, checked below against that figure so
        // a slip in this formula would show.
        const double top = 0.004 - 0.002 - 0.001 - 2.0 * 0.0002 / std::cos(alpha);
        EXPECT_NEAR(top, 0.000599500, 1e-9);
        EXPECT_NEAR(Shown(dialog, 843, QC_THICKNESS), top, 1e-15);
        EXPECT_FALSE(Enabled(dialog, 843));
        // Midplane symmetric: both parts (h2 - h1) / 2 - t_a / cos(alpha).
        AppSetCheck(dialog, 298, 1);
        // Click only sends the event, so the check state is set beforehand. Symmetry overrides the
        // typed 1 mm bottom part: both become 1 - 0.20025 = 0.79975 mm, and both fields are
        // greyed.
        Click(dialog, 298);
        const double half = 0.001 - 0.0002 / std::cos(alpha);
        EXPECT_NEAR(Shown(dialog, 843, QC_THICKNESS), half, 1e-15);
        EXPECT_NEAR(Shown(dialog, 844, QC_THICKNESS), half, 1e-15);
        EXPECT_FALSE(Enabled(dialog, 844));
        EXPECT_EQ(PressOk(dialog), Lines{});
    });
    EXPECT_EQ(code, DLG_OK);
    Handle edited = CurrentJoint();
    const double half = 0.001 - 0.0002 / std::cos(alpha);
    EXPECT_NEAR(GetItemDoubleVar(VRJ_t_2t, edited), half, 1e-15);
    EXPECT_NEAR(GetItemDoubleVar(VRJ_t_2b, edited), half, 1e-15);
    EXPECT_EQ(GetItemIntVar(edited, VRJ_midplane), 1);
}

TEST_F(BondedJointDialogTest, DoubleScarfRefusals)
{
    SetItemStringVar(VRJ_Adh1, joint, "Resin");
    // A top of DBL_MAX means that nothing is typed there, and an empty expected list means that OK
    // is accepted.
    struct Case {
        const char* lam1;
        const char* lam2;
        double t1, top;
        Lines expected;
    };
    // In the first case the bottom part comes to 4 - 2 - 1.9 - 0.4005 = -0.3005 mm. The accepted
    // case stands last because its OK replaces the stored joint, while the loop writes through the
    // joint handle before RunLayout renews it.
    const Case cases[] = {
        // A negative derived bottom part.
        {"Core", "Thick", 0.0, 0.0019, {"Value must be >= 0"}},
        // t_1 = h_1.
        {"Core", "Thick", 0.002, 0.0005, {"Allowed range: 0 <= t_1 < h_1"}},
        // Equally thick laminates: both parts 0, greyed, accepted.
        {"Thin", "Thin", 0.0, DBL_MAX, {}},
    };
    for (const Case& c : cases) {
        SetItemStringVar(VRJ_Lam1, joint, c.lam1);
        SetItemStringVar(VRJ_Lam2, joint, c.lam2);
        // Each case starts with the outer parts and the angle unset. This must precede RunLayout,
        // which copies the joint.
        for (int var : {VRJ_input_t_2t, VRJ_input_t_2b, VRJ_t_2t, VRJ_t_2b, VRJ_alpha})
            SetItemDoubleVar(DBL_MAX, var, joint);
        Lines lines;
        RunLayout(JT_DOUBLESCARF, "JOINTDSCLAYOUTDLG", HandleDoubleScarfLayoutDlg, [&](kvDialog* dialog) {
            Enter(dialog, 803, 0.02, QC_LENGTH);
            Enter(dialog, 830, c.t1, QC_THICKNESS);
            Enter(dialog, 799, 0.0002, QC_THICKNESS);
            if (c.top != DBL_MAX)
                Enter(dialog, 843, c.top, QC_THICKNESS);
            else
                EXPECT_FALSE(Enabled(dialog, 298));
            lines = PressOk(dialog);
            // The focus goes to the bottom part, the derived value that is out of range, although
            // it was the top that was typed.
            if (c.expected == Lines{"Value must be >= 0"}) {
                EXPECT_EQ(AppGetFocusControl(dialog), AppGetControl(dialog, 844));
            }
            // A refused dialog is still open and has to be cancelled; an accepted one has already
            // closed.
            if (!lines.empty())
                Click(dialog, DLG_CANCEL);
        });
        EXPECT_EQ(lines, c.expected) << c.lam1 << " " << c.t1;
        if (c.expected.empty()) {
            // Exactly 0: with equal thicknesses no adhesive height is subtracted, which would
            // otherwise make the part negative.
            EXPECT_EQ(GetItemDoubleVar(VRJ_t_2t, CurrentJoint()), 0.0);
        }
    }
}

TEST_F(BondedJointDialogTest, SandwichLaminatesAreLeftOutOfTheScarfLayOutsOnly)
{
    const std::string sandwich = GetTxiText(TXI_LAM_TYPE_SANDWICH);
    // The class text only contains the sandwich word after another one, so the filter must look
    // inside the text. The word comes from the text table, as a literal might not match the active
    // language.
    SetItemStringVar(VRL_LaminateClass, FindItemByName("Core", VRL_Name, IT_LAMINATE), ("Normal " + sandwich).c_str());
    Lines lap, scarf;
    RunLayout(JT_BONDEDDOUBLER, "JOINTBDLAYOUTDLG", HandleJointLayoutDlg, [&](kvDialog* dialog) {
        lap = Entries(dialog, 769);
        Click(dialog, DLG_CANCEL);
    });
    RunLayout(JT_SINGLESCARF, "JOINTSSCLAYOUTDLG", HandleSingleScarfLayoutDlg, [&](kvDialog* dialog) {
        scarf = Entries(dialog, 769);
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(lap, (Lines{"Thick", "Thin", "Core"}));
    EXPECT_EQ(scarf, (Lines{"Thick", "Thin"}));
}

TEST_F(BondedJointDialogTest, AScarfLaminateNameThatFindsNoLaminateIsRefusedByName)
{
    SetItemStringVar(VRJ_Lam1, joint, "Gone");
    SetItemStringVar(VRJ_Lam2, joint, "Thin");
    const int code = RunLayout(JT_SINGLESCARF, "JOINTSSCLAYOUTDLG", HandleSingleScarfLayoutDlg, [](kvDialog* dialog) {
        // The text beside a laminate stays empty while its name finds nothing; the second
        // laminate, Thin, is found and has one.
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 869)), "");
        EXPECT_NE(AppGetText(AppGetControl(dialog, 870)), "");
        Enter(dialog, 803, 0.02, QC_LENGTH);
        Enter(dialog, 830, 0.001, QC_THICKNESS);
        Pick(dialog, 770, 1);
        Enter(dialog, 799, 0.0002, QC_THICKNESS);
        // Everything else is filled in, so the unknown name is the only reason left to refuse.
        EXPECT_EQ(PressOk(dialog), Lines{"Laminate 'Gone' not found: choose the laminate again"});
        Pick(dialog, 797, 0);
        EXPECT_NE(AppGetText(AppGetControl(dialog, 869)), "");
        // Picking Thick supplies h1 = 4 mm, so t_2 can now be derived from the t_1 typed earlier:
        // 1 - (4 - 3) = 0 mm.
        EXPECT_NEAR(Shown(dialog, 816, QC_THICKNESS), 0.0, 1e-15);
        EXPECT_EQ(PressOk(dialog), Lines{});
    });
    EXPECT_EQ(code, DLG_OK);
    EXPECT_STREQ(GetItemStringVar(VRJ_Lam1, CurrentJoint()), "Thick");
}

TEST_F(BondedJointDialogTest, ANewJointIsNamedGivenALayOutAndCommitted)
{
    // NewObject opens the object dialog itself, so the hook is set here instead of through Run and
    // must serve both dialog levels.
    AppHooks.dialogShown = [](kvDialog* dialog) {
        const std::string name = dialog->templateName;
        if (name == "BONDEDJOINTDLG") {
            // Name and lay-out are both missing at this point; the name is asked for first.
            EXPECT_EQ(PressOk(dialog), Lines{"Object name must be given"});
            AppEdit_SetText("Root joint", AppGetControl(dialog, 314));
            AppDispatchMessage(AnyWidget(dialog), 314, EV_EDIT_FOCUS_OUT);
            AppSetCheck(dialog, 783, 0);
            AppSetCheck(dialog, 781, 1);
            Click(dialog, 793);
            EXPECT_EQ(PressOk(dialog), Lines{});
        } else if (name == "JOINTBDLAYOUTDLG") {
            // The length alone is enough: the laminates and the adhesive default to the first
            // entries, and the film brings its thickness.
            Enter(dialog, 803, 0.08, QC_LENGTH);
            EXPECT_EQ(PressOk(dialog), Lines{});
        } else {
            AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
        }
    };
    EXPECT_EQ(NewObject(nullptr, IT_JOINT), 1);
    AppHooks.dialogShown = nullptr;
    Handle made = FindItemByName("Root joint", VRJ_Name, IT_JOINT);
    ASSERT_NE(made, nullptr);
    // The joint of the fixture and the new one, which is why the new joint is looked up by name.
    EXPECT_EQ(GetItemsOfType(IT_JOINT).size(), 2u);
    EXPECT_EQ(GetItemIntVar(made, VRJ_Type), JT_BONDEDDOUBLER);
    EXPECT_NEAR(GetItemDoubleVar(VRJ_Length, made), 0.08, 1e-15);
    EXPECT_STREQ(GetItemStringVar(VRJ_Adh1, made), "Film");
}

TEST_F(BondedJointDialogTest, CancelAfterTheUnitsDialogDropsWhatWasStoredForIt)
{
    const int code = RunLayout(JT_SINGLESTRAP, "JOINTSSLAYOUTDLG", HandleJointLayoutDlg, [](kvDialog* dialog) {
        // The click on 155 below shows the units dialog through the same hook, which calls this
        // driver again. Without the early return it would type a length into the wrong dialog.
        if (std::string(dialog->templateName) == "UNITSDIALOG") {
            AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
            return;
        }
        Enter(dialog, 803, 0.1, QC_LENGTH);
        Click(dialog, 155);
        EXPECT_NEAR(GetItemDoubleVar(VRJ_Length, CurrentJoint()), 0.1, 1e-15) << "stored before the units dialog";
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(code, DLG_CANCEL);
    // The length had already reached the copy before the units dialog, so Cancel has to take it
    // back and not merely skip storing.
    EXPECT_EQ(GetItemDoubleVar(VRJ_Length, CurrentJoint()), DBL_MAX);
}
