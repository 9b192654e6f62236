// The design tool dialog and its specification pages driven headless: the
// opening on a case without specification, the refusals of OK, the pages'
// checks and what they store, and the cancelled page that changes nothing.
#include "analysis/spec_fixture.h"

#include "casefile/casefile.h"
#include "failure/failure.h"
#include "macro/macro.h"
#include "rules/rules.h"
#include "support/scratch.h"

#include <cfloat>
#include <fstream>
#include <sstream>

namespace {

// Drives the design tool dialog and its modal specification pages by sending them control events,
// then checks the messages, the shared DesignState and the specification items stored in the case.
// Click acts on the tool dialog and the Page helpers on a page inside a driver that RunPage
// installs before the button opens it. A page's edits reach DesignState and the case when OK
// accepts them, while Cancel drops them. Because DesignState, AnalysisSelection and the menu lock
// count are shared between tests, SetUp and TearDown reset or check them.
class DesignDialogTest : public SpecDialogTest {
protected:
    void SetUp() override
    {
        SpecDialogTest::SetUp();
        RegisterDesignDialogTemplates();
        ResetDesignState();
        // Taken before a tool is opened, so a test can expect one lock more while the dialog is
        // open and TearDown the same count again.
        lockBefore = MainMenuLockCount();
    }
    void TearDown() override
    {
        // A closed code of 0 means the dialog is still open. Tests that ended it through button
        // 149 have a nonzero code and are not closed a second time.
        if (Opened() != nullptr && AppGetClosedCode(Opened()) == 0)
            AppDispatchMessage(AnyWidget(Opened()), MSG_CLOSE, 0);
        Opened() = nullptr;
        // Must follow the close above, since an open dialog still holds its lock.
        EXPECT_EQ(MainMenuLockCount(), lockBefore) << "the dialog gives its menu lock back";
        DeleteArray(&AnalysisSelection.plateLoads);
        ResetDesignState();
        SpecDialogTest::TearDown();
    }

    // The command picks the variant: 2025 evaluates laminates, 2026 plies.
    static kvDialog* OpenTool(int command) { return Open<DesignToolDlgProc>("DSPLAMEVALDLG", command); }

    // A page run modally from the tool's button, driven by `driver`; returns
    // the page's closed code.
    int RunPage(int button, std::function<void(kvDialog*)> driver)
    {
        // Stays -1 if no page is shown, so a button that opens nothing fails the caller's
        // comparison with DLG_OK or DLG_CANCEL.
        int code = -1;
        // Installed before the click, because the click runs the page modally and returns once the
        // page has ended. The driver therefore has to end the page itself, by an accepted OK or by
        // Cancel.
        DriveModals({[&code, driver](kvDialog* page) {
            driver(page);
            // Read inside the driver, while the page still exists.
            code = AppGetEndCode(page);
        }});
        Click(button);
        // The driver holds a reference to the local code, so it must not stay hooked after the
        // return.
        AppHooks.dialogShown = nullptr;
        return code;
    }

    static void PageClick(kvDialog* page, int id) { AppDispatchMessage(AnyWidget(page), id, EV_CLICKED); }
    static void PageType(kvDialog* page, int id, const char* text)
    {
        AppEdit_SetText(text, AppGetControl(page, id));
        AppDispatchMessage(AnyWidget(page), id, EV_EDIT_FOCUS_OUT);
    }
    // Selecting the row and telling the page about it are separate steps here: the selection event
    // is sent by hand, and posted messages are delivered so that the page has caught up before the
    // driver goes on.
    static void PageSelect(kvDialog* page, int list, const char* text)
    {
        kvWidget* control = AppGetControl(page, list);
        AppListBox_Select(AppListBox_FindText(text, control), control);
        AppDispatchMessage(AnyWidget(page), list, EV_SELECTION);
        AppDeliverPostedMessages();
    }
    static bool PageEnabled(kvDialog* page, int id) { return AppIsWidgetEnabled(AppGetControl(page, id)) != 0; }

    // The first specification of the case, or null; the tests read null as proof that nothing was
    // written.
    static Handle Spec() { return GetNthItem(0, IT_DESSPEC); }

    // A selected criterion of the group at the position.
    static DesignCriterionState& Criterion(int group, int position) { return DesignState.criteria[group][position]; }

    int lockBefore = 0;
};

// A case without specification: the selected load is not taken, no page is
// marked, View is disabled and OK asks for criteria; the dialog holds the
// menu lock while it is open.
TEST_F(DesignDialogTest, ACaseWithoutSpecificationOpensUnmarked)
{
    OpenTool(2025);
    ASSERT_NE(Opened(), nullptr);
    EXPECT_EQ(AppGetWindowTitle(AnyWidget(Opened())), "Laminate evaluation");
    EXPECT_EQ(MainMenuLockCount(), lockBefore + 1);
    EXPECT_EQ(AnalysisSelection.loadings->count, 0);
    // The controls that show whether a specification page has data; without a specification they
    // all show the "no" mark.
    for (int mark : {116, 587, 370, 586, 368, 584, 583, 582})
        EXPECT_EQ(Text(mark), Txi(TXI_GEN_DATAMARK_NO)) << mark;
    EXPECT_FALSE(Enabled(394));
    EXPECT_EQ(ListRows(206), std::vector<std::string>{"L1"});
    EXPECT_FALSE(AppIsWidgetVisible(AnyWidget(AppGetControl(Opened(), 657))));
    // Drops what the opening may have recorded, so the comparison below sees the messages of OK
    // alone.
    RecordedMessages().clear();
    Click(DLG_OK);
    EXPECT_EQ(MessageRecorder::Lines(),
              std::vector<std::string>{"No specification given - please specify some criteria"});
    // The refused OK left the dialog open; button 149 is what closes it, and its id becomes the
    // closed code.
    Click(149);
    EXPECT_EQ(AppGetClosedCode(Opened()), 149);
}

// With a criterion but no laminate, OK opens the selection instead of running.
TEST_F(DesignDialogTest, OkWithoutLaminatesOpensTheSelection)
{
    OpenTool(2025);
    // The criterion is put straight into the state and written to the case, without a page, so
    // that OK gets past its check for criteria and reaches the one for laminates.
    Criterion(0, 0).selected = 1;
    Criterion(0, 0).constraintLower = 1e9;
    DesignSpecWrite();
    ClearArray(AnalysisSelection.laminates);
    std::string shown;
    // Notes the title of the dialog that OK opens and cancels it at once, so that the modal call
    // can return.
    DriveModals({[&shown](kvDialog* dialog) {
        shown = AppGetWindowTitle(AnyWidget(dialog));
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    }});
    RecordedMessages().clear();
    Click(DLG_OK);
    AppDeliverPostedMessages();
    EXPECT_EQ(shown, Txi(TXI_TITLE_SELECTOBJECT));
    // Cancelling the selection is no error: no message follows.
    EXPECT_TRUE(MessageRecorder::Lines().empty());
}

// In the ply evaluation the only ply of a case is listed though none is
// selected; both commands open the dialog with their titles.
TEST_F(DesignDialogTest, TheCommandsOpenTheDialogAndASinglePlyIsListed)
{
    // With the laminate and the second ply gone, A is the only ply left in the case.
    DeleteStoreItem(laminate);
    DeleteStoreItem(plyB);
    // Both selections are emptied, so the row A must come from the case and not from an earlier
    // choice.
    ClearArray(AnalysisSelection.plies);
    ClearArray(AnalysisSelection.laminates);
    OpenTool(2026);
    EXPECT_EQ(AppGetWindowTitle(AnyWidget(Opened())), "Laminate creation - ply evaluation");
    EXPECT_EQ(ListRows(206), std::vector<std::string>{"A"});
    EXPECT_EQ(Text(381), Txi(TXI_ITEM_PLIES));
    Click(149);
    // The loop below finds its dialog through DesignToolDialogOpen, so Opened() is cleared and
    // TearDown does not touch the one closed here.
    Opened() = nullptr;

    for (const auto& [command, title] : {std::pair{2025, "Laminate evaluation"},
                                         std::pair{2026, "Laminate creation - ply evaluation"}}) {
        LamEvalDisplayOpen(nullptr, command);
        kvDialog* dialog = DesignToolDialogOpen();
        ASSERT_NE(dialog, nullptr) << command;
        EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), title);
        AppDispatchMessage(AnyWidget(dialog), 149, EV_CLICKED);
        // Closing has to clear the tool's own record of the open dialog, or the next round would
        // find the old one.
        EXPECT_EQ(DesignToolDialogOpen(), nullptr);
    }
}

// The lay-up page: no ply type refused without writing, a reversed range
// stored in order, an angle outside 0 to 90 not added while the selected
// candidate still is, and the committed state written to the case.
TEST_F(DesignDialogTest, TheLayupPageChecksAndStores)
{
    OpenTool(2025);
    RecordedMessages().clear();
    EXPECT_EQ(RunPage(117,
                      [](kvDialog* page) {
                          // Unchecks all five ply types, the state that OK has to refuse.
                          for (int box : {315, 316, 317, 318, 751})
                              AppSetCheck(page, box, 0);
                          PageClick(page, DLG_OK);
                          // An end code of 0 shows that the refused OK kept the page open; Cancel
                          // then ends it.
                          EXPECT_EQ(AppGetEndCode(page), 0);
                          PageClick(page, DLG_CANCEL);
                      }),
              DLG_CANCEL);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"At least one plytype must be selected!"});
    EXPECT_EQ(Spec(), nullptr);
    // The cleared boxes stayed on the page: the shared state still allows the first type.
    EXPECT_EQ(DesignState.plyTypeAllowed[0], 1);

    EXPECT_EQ(RunPage(117,
                      [](kvDialog* page) {
                          EXPECT_EQ(DlgGetListStrings(AppGetControl(page, 106)),
                                    (std::vector<std::string>{"0", "45", "90"}));
                          // Setting the check and sending the click are two steps, as the page
                          // reacts to the event.
                          AppSetCheck(page, 383, 1);
                          PageClick(page, 383);
                          PageSelect(page, 106, "45");
                          // 95 is beyond 90, so the candidate list 106 stays at 0, 45, 90, while
                          // the same click still takes the selected 45 over to list 224.
                          AppEdit_SetText("95", AppGetControl(page, 136));
                          PageClick(page, 220);
                          EXPECT_EQ(DlgGetListStrings(AppGetControl(page, 106)),
                                    (std::vector<std::string>{"0", "45", "90"}));
                          // 30 is valid and goes straight into the chosen angles, ahead of the 45
                          // chosen earlier: list 224 is kept in rising order.
                          AppEdit_SetText("30", AppGetControl(page, 136));
                          PageClick(page, 220);
                          EXPECT_EQ(DlgGetListStrings(AppGetControl(page, 224)),
                                    (std::vector<std::string>{"30", "45"}));
                          // Switches off one of the five ply types, which is why four are stored
                          // below.
                          AppSetCheck(page, 318, 0);
                          // Typed the wrong way round, 80 as the start and 10 as the end; OK is
                          // expected to swap them, giving rangeLowest 10 and rangeHighest 80.
                          AppEdit_SetText("80", AppGetControl(page, 358));
                          AppEdit_SetText("10", AppGetControl(page, 359));
                          PageClick(page, DLG_OK);
                      }),
              DLG_OK);
    EXPECT_EQ(DesignState.rangeLowest, 10.0);
    EXPECT_EQ(DesignState.rangeHighest, 80.0);
    ASSERT_NE(Spec(), nullptr);
    Handle layup = FirstChild(Spec());
    ASSERT_NE(layup, nullptr);
    ASSERT_EQ(layup->type, IT_DESLAYUP);
    EXPECT_EQ(GetItemTblCount(VRDL_PlyType, layup), 4);
    EXPECT_EQ(GetItemTblCount(VRDL_AngleSingle, layup), 2);
    EXPECT_EQ(GetItemDoubleTblVar(VRDL_AngleSingle, layup, 0), 30.0);
    // The typed 30 also became a candidate, in its place by size, so entry 1 is 30 rather than the
    // former 45.
    EXPECT_EQ(GetItemDoubleTblVar(VRDL_AngleSource, layup, 1), 30.0) << "candidates 0, 30, 45, 90";
    EXPECT_EQ(Text(116), Txi(TXI_GEN_DATAMARK_YES));
    EXPECT_TRUE(Enabled(394));
}

// OK of the attribute page validates each selected attribute in order; a
// refusal keeps the page open and the case without criteria.
TEST_F(DesignDialogTest, TheAttributePageValidatesEachCriterion)
{
    // DBL_MAX marks a bound that is not given.
    const double U = DBL_MAX;
    // The rows follow the order of the checks. With a constraint of 2 to 4, an objective of 1 to 3
    // fails at its lower end and 3 to 5 at its upper end. The third row has both a reversed
    // objective and a weight of 0, and the range is reported first. Goal 1 needs objective bounds,
    // goal 2 is accepted without them, and goal 0 has no objective, so it needs a constraint.
    const struct {
        double cLow, cHigh, oLow, oHigh;
        int goal;
        double weight;
        const char* message; // null: accepted
    } cases[] = {
        {5, 3, U, U, 0, 1, "Constraint lowest value exceeds highest value"},
        {U, U, 5, 3, 1, 1, "Objective lowest value exceeds highest value"},
        {U, U, 5, 3, 1, 0, "Objective lowest value exceeds highest value"},
        {2, 4, 1, 3, 1, 1, "Objective lowest value not within constraint"},
        {2, 4, 3, 5, 1, 1, "Objective highest value not within constraint"},
        {U, U, U, U, 1, 1, "Specify objective"},
        {U, U, U, U, 0, 1, "Specify constraint or objective"},
        {U, U, U, U, 3, 0, "Weight within ]0,1] must be given for objective"},
        {U, U, U, U, 2, 1, nullptr},
        {2, U, U, U, 0, 1, nullptr},
    };
    OpenTool(2025);
    for (const auto& c : cases) {
        // Clears the state and the stored specification left by the previous row; otherwise a null
        // Spec() would not show that this row was refused.
        ResetDesignGroup(0);
        DeleteStoreItemsOfType(IT_DESSPEC);
        DesignCriterionState& e = Criterion(0, 0);
        // Filled in before the page opens, so the page starts from these values and its OK judges
        // them without any typing. The leading 1 marks the attribute as selected.
        e = {1, c.cLow, c.cHigh, c.oLow, c.oHigh, c.goal, c.weight, {}};
        RecordedMessages().clear();
        const int code = RunPage(369, [](kvDialog* page) {
            PageClick(page, DLG_OK);
            // A refused page is still open and has to be cancelled, or the modal call would not
            // return. An accepted one has already ended with DLG_OK.
            if (AppGetEndCode(page) == 0)
                PageClick(page, DLG_CANCEL);
        });
        if (c.message == nullptr) {
            EXPECT_EQ(code, DLG_OK);
            EXPECT_TRUE(MessageRecorder::Lines().empty());
            EXPECT_NE(Spec(), nullptr);
        } else {
            EXPECT_EQ(code, DLG_CANCEL) << c.message;
            // Exactly one message: validation stops at the first failure.
            EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{c.message});
            EXPECT_EQ(Spec(), nullptr) << c.message;
        }
    }
}

// The fields of the attribute page: a typed bound goes into the attribute
// shown, the bounds a group does not allow stay disabled, Minimize is off
// while a lower bound is given, and the weight field refuses 0.
TEST_F(DesignDialogTest, TheAttributePageFieldsFollowTheAttribute)
{
    OpenTool(2025);
    EXPECT_EQ(RunPage(347,
                      [](kvDialog* page) {
                          EXPECT_EQ(AppGetWindowTitle(AnyWidget(page)), "Design specification - strength");
                          PageSelect(page, 106, "sig_xt,FPF");
                          // Adds the attribute picked in list 106 to the selected ones. The posted
                          // messages are delivered next, so that the fields checked below belong
                          // to it.
                          PageClick(page, 220);
                          AppDeliverPostedMessages();
                          EXPECT_TRUE(PageEnabled(page, 358));
                          EXPECT_FALSE(PageEnabled(page, 359)) << "no upper bound on a strength";
                          AppEdit_SetText("0.5", AppGetControl(page, 358));
                          // Leaving the field is what commits the typed bound and updates the goal
                          // buttons.
                          AppDispatchMessage(AnyWidget(page), 358, EV_EDIT_FOCUS_OUT);
                          EXPECT_FALSE(PageEnabled(page, 241)) << "Minimize off while From holds a value";
                          EXPECT_TRUE(PageEnabled(page, 239));
                          PageClick(page, DLG_CANCEL);
                      }),
              DLG_CANCEL);
    // Button 347 edits group 4. The attribute added on the page must not show up there after
    // Cancel.
    EXPECT_EQ(Criterion(4, 0).selected, 0) << "Cancel keeps the state";

    EXPECT_EQ(RunPage(579,
                      [](kvDialog* page) {
                          // Button 579 edits group 1, whose first attribute is the one picked
                          // here.
                          PageSelect(page, 106, "eps_t");
                          PageClick(page, 220);
                          AppDeliverPostedMessages();
                          EXPECT_FALSE(PageEnabled(page, 358)) << "no lower bound on a deformation";
                          AppSetCheck(page, 241, 1);
                          PageClick(page, 241);
                          EXPECT_TRUE(PageEnabled(page, 592));
                          RecordedMessages().clear();
                          // 0 lies outside the half-open range ]0,1]. OK reports it, puts the
                          // field back to 1 and leaves the page open, so the driver can type 0.25
                          // and try again.
                          AppEdit_SetText("0", AppGetControl(page, 592));
                          PageClick(page, DLG_OK);
                          EXPECT_EQ(MessageRecorder::Lines(),
                                    std::vector<std::string>{"Weight must be in range ]0,1]"});
                          EXPECT_EQ(AppEdit_GetText(AppGetControl(page, 592)), "1");
                          AppEdit_SetText("", AppGetControl(page, 592));
                          AppEdit_SetText("0.25", AppGetControl(page, 592));
                          PageClick(page, DLG_OK);
                      }),
              DLG_OK);
    const DesignCriterionState& strain = Criterion(1, 0);
    EXPECT_EQ(strain.selected, 1);
    // 2 is the goal that Minimize sets; the stored criterion type below has the same value.
    EXPECT_EQ(strain.goal, 2);
    EXPECT_EQ(strain.weight, 0.25);
    ASSERT_NE(Spec(), nullptr);
    Handle criterion = nullptr;
    // The specification can hold children of other types, such as the lay-up, so the criterion is
    // found by type and not by position.
    for (Handle child = FirstChild(Spec()); child != nullptr; child = child->next)
        if (child->type == IT_DESCRIT)
            criterion = child;
    ASSERT_NE(criterion, nullptr);
    EXPECT_EQ(GetItemIntVar(criterion, VRDC_Attribute), VRL_epst);
    EXPECT_EQ(GetItemIntVar(criterion, VRDC_CriterionType), 2);
    EXPECT_EQ(GetItemDoubleVar(VRDC_Weight, criterion), 0.25);
}

// The qualitative page stores the allowed values of the selected attribute.
TEST_F(DesignDialogTest, TheQualitativePageStoresAllowedValues)
{
    OpenTool(2025);
    std::vector<std::string> values;
    EXPECT_EQ(RunPage(581,
                      [&values](kvDialog* page) {
                          PageSelect(page, 106, "Man. tech.");
                          PageClick(page, 220);
                          AppDeliverPostedMessages();
                          values = DlgGetListStrings(AppGetControl(page, 596));
                          // The driver picks entries 0 and 2, so the list must have at least
                          // three.
                          ASSERT_GE(values.size(), 3u);
                          // Picked in reverse, the third value before the first, to show that list
                          // 597 follows the order of the values and not that of the clicks.
                          PageSelect(page, 596, values[2].c_str());
                          PageClick(page, 598);
                          PageSelect(page, 596, values[0].c_str());
                          PageClick(page, 598);
                          EXPECT_EQ(DlgGetListStrings(AppGetControl(page, 597)),
                                    (std::vector<std::string>{values[0], values[2]}));
                          PageClick(page, DLG_OK);
                      }),
              DLG_OK);
    ASSERT_NE(Spec(), nullptr);
    Handle criterion = FirstChild(Spec());
    while (criterion != nullptr && criterion->type != IT_DESCRIT)
        criterion = criterion->next;
    ASSERT_NE(criterion, nullptr);
    // A criterion on allowed values is stored with a goal of its own, 4, and its values go into
    // the Singles table.
    EXPECT_EQ(GetItemIntVar(criterion, VRDC_Goal), 4);
    ASSERT_EQ(GetItemTblCount(VRDC_Singles, criterion), 2);
    // The table holds numbers counted from 1: values[0] is stored as 1 and values[2] as 3.
    EXPECT_EQ(GetItemIntTblVar(VRDC_Singles, criterion, 0), 1);
    EXPECT_EQ(GetItemIntTblVar(VRDC_Singles, criterion, 1), 3);
    EXPECT_EQ(Text(582), Txi(TXI_GEN_DATAMARK_YES));
}

// An accepted page reaches the case file and comes back when the tools open
// on the case read again; a cancelled page leaves the file as it was.
TEST_F(DesignDialogTest, AcceptedPagesReachTheCaseFileAndComeBack)
{
    ScratchFolder folder;
    // Reads the file in binary mode, so the comparison covers the exact bytes, line ends included.
    auto bytes = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    // Adds E_x with a lower bound of 100 and leaves the page open; the caller decides between OK
    // and Cancel, so both runs make the same edits.
    auto addStiffness = [](kvDialog* page) {
        PageSelect(page, 106, "E_x");
        PageClick(page, 220);
        AppDeliverPostedMessages();
        AppEdit_SetText("100", AppGetControl(page, 358));
        AppDispatchMessage(AnyWidget(page), 358, EV_EDIT_FOCUS_OUT);
    };
    // Kept because the test makes another case current and has to return to this one.
    Handle original = GetCurrentItem(IT_CASE);
    OpenTool(2025);
    const std::string before = folder.path() + "/before.kdf";
    const std::string cancelled = folder.path() + "/cancelled.kdf";
    ASSERT_EQ(WriteCaseFile(before.c_str()), 1);
    EXPECT_EQ(RunPage(369,
                      [&](kvDialog* page) {
                          addStiffness(page);
                          PageClick(page, DLG_CANCEL);
                      }),
              DLG_CANCEL);
    ASSERT_EQ(WriteCaseFile(cancelled.c_str()), 1);
    // Equal bytes show that the cancelled edit left no trace in what is saved, not even an empty
    // specification item.
    EXPECT_EQ(bytes(cancelled), bytes(before));
    EXPECT_EQ(GetItemCount(IT_DESSPEC), 0);

    EXPECT_EQ(RunPage(369,
                      [&](kvDialog* page) {
                          addStiffness(page);
                          PageClick(page, DLG_OK);
                      }),
              DLG_OK);
    // Only known to be positive and given at this point; the value is kept to compare with the one
    // read back.
    const double lower = Criterion(0, 0).constraintLower;
    EXPECT_GT(lower, 0.0);
    EXPECT_NE(lower, DBL_MAX);
    ASSERT_EQ(WriteCaseFile((folder.path() + "/Design.kdf").c_str()), 1);
    Click(149);
    Opened() = nullptr;

    // Empties the state, so whatever the reopened tool shows must come from the file and not from
    // memory.
    ResetDesignState();
    // Reading fills the current case, so a new one is made current and given the folder and file
    // name before ReadCaseFile is called.
    Handle reread = AllocItem(IT_CASE);
    SetCurrentItem(reread);
    SetItemStringVar(VRC_CaseDir, reread, folder.path().c_str());
    SetItemStringVar(VRC_CaseFile, reread, "Design.kdf");
    ASSERT_EQ(ReadCaseFile(1, 0), 1);
    OpenTool(2025);
    EXPECT_EQ(Criterion(0, 0).selected, 1);
    // Compared exactly: writing and reading must not round the bound.
    EXPECT_EQ(Criterion(0, 0).constraintLower, lower);
    EXPECT_EQ(Text(370), Txi(TXI_GEN_DATAMARK_YES));
    Click(149);
    Opened() = nullptr;
    // Removes the second case and makes the first current again, so that TearDown works on the
    // case the fixture set up.
    DeleteStoreItem(reread);
    SetCurrentItemOnly(original);
}

// A changed list of result macros puts the choice back to the first entry;
// View without a macro of its kind says so, with one it runs the view tool
// and its macro.
TEST_F(DesignDialogTest, TheMacroChoiceAndTheView)
{
    AddMacro(47, 1, "First");
    AddMacro(47, 1, "Second");
    OpenTool(2025);
    EXPECT_EQ(MacroTitles(), (std::vector<std::string>{"First", "Second"}));
    AppCombo_SetIndex(AppGetControl(Opened(), 1137), 1);
    // The index alone does not tell the dialog of a user's choice; the event does.
    AppDispatchMessage(AnyWidget(Opened()), 1137, EV_COMBO_PICKED);
    // Opening a page and cancelling it makes the tool look at its macro list again. How the page
    // ended does not matter here, so RunPage is not used.
    DriveModals({[](kvDialog* page) { AppDispatchMessage(AnyWidget(page), DLG_CANCEL, EV_CLICKED); }});
    Click(369);
    EXPECT_EQ(DlgGetComboIndex(Opened(), 1137), 1) << "same list: the choice stays";
    AddMacro(47, 1, "Third");
    DriveModals({[](kvDialog* page) { AppDispatchMessage(AnyWidget(page), DLG_CANCEL, EV_CLICKED); }});
    Click(369);
    // Three titles now instead of two: the list differs, so the choice falls back from 1 to 0.
    EXPECT_EQ(DlgGetComboIndex(Opened(), 1137), 0);

    // View stays disabled without a specification, so one is written first; what is missing then
    // is the macro alone.
    Criterion(0, 0).selected = 1;
    Criterion(0, 0).constraintLower = 1e9;
    DesignSpecWrite();
    RecordedMessages().clear();
    Click(394);
    // The three macros added so far were given 1 as their second number, and View does not take
    // them; the one added below with 66 is accepted.
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"No result macro for this operation"});
    ASSERT_EQ(CreateClipsEnvironment(), 0);
    static const std::string rules = KORVAN_TEST_DATA_DIR "/../../data/rules";
    // Index 0 leads to the rule folder and other indexes have no path. The string is static so
    // that the lambda can use it without a capture.
    SetClipsPathSource([](int index) { return index == 0 ? std::optional<std::string>(rules) : std::nullopt; });
    ScratchFolder folder;
    AddMacro(47, 66, "Design specification",
             folder.Write("spec.kmf", "for.descrit\ndescrit.AttributeName\nforend.descrit\n"));
    // Sends the macro's output to a scratch file that the test can read.
    ForcedMacroOutputFile = folder.path() + "/specification.txt";
    RecordedMessages().clear();
    Click(394);
    // Both settings are global; they are put back so that later tests do not write to this folder
    // or use this rule path.
    ForcedMacroOutputFile.clear();
    SetClipsPathSource(nullptr);
    EXPECT_TRUE(MessageRecorder::Lines().empty()) << ::testing::PrintToString(MessageRecorder::Lines());
    std::ifstream file(folder.path() + "/specification.txt");
    std::stringstream text;
    text << file.rdbuf();
    // The macro loops over the criteria and writes each attribute's name, so the first attribute
    // of group 0 has to appear as VRL_E_x.
    EXPECT_NE(text.str().find("VRL_E_x"), std::string::npos) << text.str();
}

} // namespace
