// The beam analysis specification dialogs, opened from the cross-section
// analysis menu and driven headless: the macro list that follows the numbers
// of chosen sections and beams, the applicability check that stops a run, OK
// running the shipped macro on the evaluators' results, results reused while
// nothing changed and computed anew after a change, a summary of another
// analysis never reused, and the shear correction factors that must be
// positive.
#include "beam_fixture.h"
#include "support/messages.h"
#include "support/scratch.h"

#include "beam/beam_internal.h"

#include "analysis/analysis.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "macro/macro.h"

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Lengths are stored in metres, so 50 * mm is 0.05.
constexpr double mm = 1e-3;

// Sends the click message straight to the dialog. The callers read widgets, items and the page on
// the next line, so they rely on the handler having finished when this returns.
void Click(kvDialog* dialog, int id)
{
    AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED);
}

// A file that cannot be opened gives an empty string, which is how a test sees that no macro page
// was written.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test starts with two tube sections and two transversely loaded beams, the shipped beam
// macros registered and their output sent to a scratch file. Registry, hooks, selection lists and
// dialog state are global, so both SetUp and TearDown reset them.
class BeamSpecDialogTest : public BeamTest {
protected:
    void SetUp() override
    {
        BeamTest::SetUp();
        RegisterBeamDialogs();
        ResetBeamSpecDialogs();
        MacroRegistry.clear();
        for (const auto& entry : std::filesystem::directory_iterator(std::string(KORVAN_BIN_DIR) + "/macros")) {
            const std::string name = entry.path().filename().string();
            // rfind with start position 0 can match only at the beginning, so this is a prefix
            // test.
            if (name.rfind("beam_", 0) == 0 || name.rfind("crossec_prop", 0) == 0)
                MacroRegistry.push_back(MacroFileEntry{0, -1, entry.path().string(), {}, {}});
        }
        const int files = static_cast<int>(MacroRegistry.size());
        // Pins the number of shipped macros with these prefixes, so adding or removing one means
        // changing this count. A failure here skips the test body, but TearDown still runs.
        ASSERT_EQ(files, 21);
        ASSERT_EQ(LoadMacroHeaders(files), files);
        ForcedMacroOutputFile = output_ / "page.txt";
        Wall("W2", 8); // 2 mm aluminium
        // The outer and inner diameters differ by twice the 2 mm wall: 50 - 46 = 4 mm, and
        // likewise 60 - 56 for S2.
        s1 = Section(CS_CIRCULAR, "W2", nullptr, {{VRCS_ao, 50 * mm}, {VRCS_ai, 46 * mm}}, "S1");
        s2 = Section(CS_CIRCULAR, "W2", nullptr, {{VRCS_ao, 60 * mm}, {VRCS_ai, 56 * mm}}, "S2");
        Handle part = nullptr;
        b1 = Beam(1.0, BS_SS, &part);
        PointLoad(part, 0, 1000.0, 0.5);
        SetItemDoubleTblVar(0, 0.5, VRB_ab, part);
        // Takes no beam argument, so it is called as soon as the loads of one beam are in and
        // before the next beam is created.
        UpdateBeamExternalLoadType();
        b2 = Beam(2.0, BS_CC, &part);
        SetItemStringVar(VRB_Name, b2, "B2");
        PointLoad(part, 0, 500.0, 1.0);
        SetItemDoubleTblVar(0, 1.0, VRB_ab, part);
        UpdateBeamExternalLoadType();
        // S2 and B2 were created last. Making S1 and b1 current again gives the tests that choose
        // nothing a known section and beam to run on.
        SetCurrentItem(s1);
        SetCurrentItem(b1);
    }
    void TearDown() override
    {
        // The dialog is closed first, while the items, hooks and macros it may use still exist. It
        // is already gone when the test closed it itself.
        if (kvDialog* dialog = BeamSpecDialog())
            AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
        AnalysisSpecDialogClosed();
        AppHooks = AppHookTable();
        ForcedMacroOutputFile.clear();
        FreeMacroRegistry();
        ResetBeamSpecDialogs();
        // The chosen sections and beams live in a global selection, so they are freed here to keep
        // one test's choice from reaching the next.
        for (Array** list : {&AnalysisSelection.crossSections, &AnalysisSelection.beams})
            DeleteArray(list);
        BeamTest::TearDown();
    }

    // Walks the cross-section menu until the entry with this name, and opens it by the index the
    // lookup reports, not by the loop counter. An unknown name ends at the entry without a name
    // and gives nullptr, hence the ASSERT_NE after each call.
    static kvDialog* Open(const char* menuName)
    {
        for (int n = 0;; ++n) {
            int index = 0;
            const AnalysisMenuId entry = GetMenuIdEntry(IT_CROSSEC, n, &index);
            if (entry.name == nullptr)
                return nullptr;
            if (std::string(entry.name) == menuName) {
                OpenAnalysisSpecDialog(IT_CROSSEC, nullptr, index);
                return BeamSpecDialog();
            }
        }
    }

    // Chooses the objects of the list's Select... through SELECTDLG: every
    // applicable one.
    static void ChooseAll(kvDialog* dialog, int selectButton)
    {
        // The hook works the selection dialog while the click below is still being dispatched, so
        // it must be set before that click. It is cleared afterwards so that dialogs shown later
        // are left alone.
        AppHooks.dialogShown = [](kvDialog* select) {
            kvWidget* candidates = AppGetControl(select, 106);
            for (int row = 0; row < AppListBox_Count(candidates); ++row)
                AppListBox_Select(row, candidates);
            Click(select, 220);
            Click(select, DLG_OK);
        };
        Click(dialog, selectButton);
        AppHooks.dialogShown = nullptr;
    }

    // Reads the titles by stepping the combo's own selection through its rows, without sending a
    // pick message. It ends on the first row whatever was selected before, so a following OK
    // starts from the first macro.
    static std::vector<std::string> MacroTitles(kvDialog* dialog)
    {
        kvWidget* combo = AppGetControl(dialog, 1137);
        std::vector<std::string> titles;
        for (int k = 0; k < AppCombo_Count(combo); ++k) {
            AppCombo_SetIndex(combo, k);
            titles.push_back(AppCombo_GetText(combo).value_or(""));
        }
        AppCombo_SetIndex(combo, 0);
        return titles;
    }

    std::string Page() const { return ReadFile(output_ / "page.txt"); }

    // Identifies the summary by serial number rather than by handle, because a new item could be
    // given the address of a deleted one. The tests take 0 to mean that there is no summary.
    static uint64_t SummarySerial() { return GetItemSerial(GetNthItem(0, IT_BRESMULTI)); }

    ScratchFolder output_;
    Handle s1 = nullptr, s2 = nullptr, b1 = nullptr, b2 = nullptr;
};

} // namespace

TEST_F(BeamSpecDialogTest, TheMacroListFollowsTheNumbersOfChosenSectionsAndBeams)
{
    kvDialog* dialog = Open("beam_tload");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), "Beam under transverse load - analysis specification");
    EXPECT_EQ(AppListBox_Count(AppGetControl(dialog, 668)), 1);
    EXPECT_EQ(MacroTitles(dialog), std::vector<std::string>{"Beam transverse load response"});
    EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, 904)))); // k_y stays off here
    ChooseAll(dialog, 669);
    EXPECT_EQ(AppListBox_Count(AppGetControl(dialog, 668)), 2);
    EXPECT_EQ(MacroTitles(dialog), std::vector<std::string>{"Beam transverse load response - cross sections"});
    ChooseAll(dialog, 351);
    EXPECT_EQ(AppListBox_Count(AppGetControl(dialog, 653)), 2);
    EXPECT_EQ(MacroTitles(dialog),
              std::vector<std::string>{"Beam transverse load response - cross sections and beam loads"});
    // Setting a check mark does not notify the dialog, so both marks are set by hand and the click
    // then makes it rebuild the macro list for failure instead of response.
    AppSetCheck(dialog, 488, 0);
    AppSetCheck(dialog, 347, 1);
    Click(dialog, 347);
    EXPECT_EQ(MacroTitles(dialog), std::vector<std::string>{"Beam transverse load failure - cross sections and beam loads"});
    EXPECT_TRUE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, 357))));
    // The failure run needs the wall plies' physical class: the applicability
    // check says so and nothing runs.
    MessageRecorder messages;
    Click(dialog, DLG_OK);
    // The check may report further lines, so the test looks only for the one that names the ply.
    bool named = false;
    for (const std::string& line : messages.Lines())
        named = named || line == "Ply alu";
    EXPECT_TRUE(named);
    EXPECT_EQ(GetNthItem(0, IT_BRESMULTI), nullptr);
    EXPECT_EQ(Page(), "");
}

TEST_F(BeamSpecDialogTest, NaturalFrequenciesRunTheShippedMacroOnTheEvaluatorsResultsAndReuseThem)
{
    kvDialog* dialog = Open("beam_natfreq");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), "Beam natural frequencies - analysis specification");
    // Without shear the first frequency of the simply supported beam is
    // (pi/L)^2 sqrt(EI/m).
    AppSetCheck(dialog, 901, 0);
    Click(dialog, 901);
    EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, 903))));
    {
        MessageRecorder messages;
        Click(dialog, DLG_OK);
        EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
    }
    const std::string page = Page();
    EXPECT_NE(page.find("Beam natural frequencies"), std::string::npos) << page;
    EXPECT_NE(page.find("S1"), std::string::npos) << page;
    Handle result = FirstChildOfType(b1, IT_BEAMRES);
    ASSERT_NE(result, nullptr);
    // Radii are half the section's diameters, 50 and 46 mm. With L = 1 m the formula reduces to
    // pi^2 sqrt(EI/m), where sqrt(EI/m) is sqrt(E/rho) times sqrt(25^2 + 23^2)/2 = 17.0 mm.
    const double ro = 25 * mm, ri = 23 * mm;
    const double EI = Ealu * M_PI * (std::pow(ro, 4) - std::pow(ri, 4)) / 4.0;
    const double m = RhoAlu * M_PI * (ro * ro - ri * ri);
    const double omega1 = M_PI * M_PI * std::sqrt(EI / m);
    EXPECT_NEAR(GetItemDoubleVar(VRB_fqy1, result), omega1, 0.01 * omega1);
    char shown[64];
    // The leading space and the line end make the search match the whole number at the end of a
    // line, so 123 is not found inside 1234. The stored angular frequency is converted to the
    // display unit first.
    std::snprintf(shown, sizeof shown, " %.0f\n", ConvertToUnit(QC_FREQUENCY, GetItemDoubleVar(VRB_fqy1, result)));
    EXPECT_NE(page.find(shown), std::string::npos) << page;

    // A second OK without a change reuses the results.
    const uint64_t serial = SummarySerial();
    ASSERT_NE(serial, 0u);
    Click(dialog, DLG_OK);
    EXPECT_EQ(SummarySerial(), serial);
    EXPECT_EQ(FirstChildOfType(b1, IT_BEAMRES), result);
    // Shear back on: the results go and the next OK computes them again.
    AppSetCheck(dialog, 901, 1);
    Click(dialog, 901);
    // The click on the shear option alone removes the summary, before any new run.
    EXPECT_EQ(GetNthItem(0, IT_BRESMULTI), nullptr);
    Click(dialog, DLG_OK);
    EXPECT_NE(SummarySerial(), 0u);
    EXPECT_NE(SummarySerial(), serial);
    EXPECT_LT(GetItemDoubleVar(VRB_fqy1, FirstChildOfType(b1, IT_BEAMRES)), GetItemDoubleVar(VRB_fqy1, result) + 1e-9);
}

TEST_F(BeamSpecDialogTest, ASummaryOfAnotherAnalysisIsNotReused)
{
    kvDialog* dialog = Open("beam_tload");
    ASSERT_NE(dialog, nullptr);
    ChooseAll(dialog, 669);
    Click(dialog, DLG_OK);
    Handle summary = GetNthItem(0, IT_BRESMULTI);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(GetItemTblCount(VRBU_CSName, summary), 2);
    // The transverse run fills the section names but leaves the frequency column empty. Matching
    // sections are therefore not enough for the frequency run to reuse this summary.
    EXPECT_EQ(GetItemTblCount(VRBU_fqy1, summary), 0);
    EXPECT_NE(Page().find("S2"), std::string::npos);
    Click(dialog, 149);
    EXPECT_EQ(BeamSpecDialog(), nullptr);

    dialog = Open("beam_natfreq");
    ASSERT_NE(dialog, nullptr);
    ChooseAll(dialog, 669);
    Click(dialog, DLG_OK);
    summary = GetNthItem(0, IT_BRESMULTI);
    ASSERT_NE(summary, nullptr);
    // Must hold before row 1 is read below.
    ASSERT_EQ(GetItemTblCount(VRBU_fqy1, summary), 2);
    EXPECT_GT(GetItemDoubleTblVar(VRBU_fqy1, summary, 1), 0.0);
    // The wider tube of the same wall is the stiffer one.
    EXPECT_GT(GetItemDoubleTblVar(VRBU_fqy1, summary, 1), GetItemDoubleTblVar(VRBU_fqy1, summary, 0));
    const std::string page = Page();
    EXPECT_NE(page.find("Beam natural frequencies"), std::string::npos) << page;
    // Leaving out the first letter catches both "Error" and "error" in the page.
    EXPECT_EQ(page.find("rror"), std::string::npos) << page;
}

TEST_F(BeamSpecDialogTest, ShearCorrectionFactorsMustBePositive)
{
    kvDialog* dialog = Open("beam_tload");
    ASSERT_NE(dialog, nullptr);
    // Zero is the boundary case, since the factor must be strictly positive. The focus-out message
    // hands the typed text to the dialog before OK is clicked.
    AppEdit_SetText("0", AppGetControl(dialog, 903));
    AppDispatchMessage(AnyWidget(dialog), 903, EV_EDIT_FOCUS_OUT);
    MessageRecorder messages;
    Click(dialog, DLG_OK);
    EXPECT_FALSE(messages.Lines().empty());
    EXPECT_EQ(GetNthItem(0, IT_BRESMULTI), nullptr);
    // No beam result either: the run stops before the evaluators are called.
    EXPECT_EQ(FirstChildOfType(b1, IT_BEAMRES), nullptr);
}

TEST_F(BeamSpecDialogTest, ThePropertiesDialogRunsItsMacroForTheChosenSection)
{
    kvDialog* dialog = Open("crossec_prop");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), "Beam cross section properties - analysis specification");
    EXPECT_EQ(AppCombo_Count(AppGetControl(dialog, 902)), 2);
    // The pick message has to follow, as setting the index only changes the combo. S1 is the
    // current section, so finding S2 on the page shows that the choice made here was used.
    AppCombo_SetIndex(AppGetControl(dialog, 902), 1);
    AppDispatchMessage(AnyWidget(dialog), 902, EV_COMBO_PICKED);
    MessageRecorder messages;
    Click(dialog, DLG_OK);
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
    const std::string page = Page();
    EXPECT_NE(page.find("S2"), std::string::npos) << page;
    // EA of the 60 mm tube: E pi (r_o^2 - r_i^2).
    const double EA = Ealu * M_PI * (30 * mm * 30 * mm - 28 * mm * 28 * mm);
    EXPECT_NEAR(GetItemDoubleVar(VRCS_ExA, s2), EA, 1e-6 * EA);
}

TEST_F(BeamSpecDialogTest, TheAxialDialogFindsTheEulerLoadAndClearsTheBeamResultsWhenItCloses)
{
    Handle part = nullptr;
    Handle axial = Beam(1.0, BS_SS, &part);
    SetItemStringVar(VRB_Name, axial, "Strut");
    // Compression is negative; a tensile force would have no buckling load to reach.
    SetItemDoubleVar(-1000.0, VRB_Fx, part);
    UpdateBeamExternalLoadType();
    ASSERT_EQ(GetItemIntVar(axial, VRB_ExLoadType), 1);
    kvDialog* dialog = Open("beam_aload");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), "Beam under axial load - analysis specification");
    // Only the strut is listed: the two beams from SetUp carry transverse loads and are filtered
    // out.
    ASSERT_EQ(AppListBox_Count(AppGetControl(dialog, 653)), 1);
    EXPECT_EQ(AppListBox_GetText(AppGetControl(dialog, 653), 0), "Strut");
    // Shear flexibility would lower the critical load below Euler's value, so it is switched off.
    AppSetCheck(dialog, 901, 0);
    Click(dialog, 901);
    {
        MessageRecorder messages;
        Click(dialog, DLG_OK);
        EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
    }
    EXPECT_NE(Page().find("Beam under axial load - buckling"), std::string::npos) << Page();
    Handle result = FirstChildOfType(axial, IT_BEAMRES);
    ASSERT_NE(result, nullptr);
    // Euler: pi^2 EI / L^2 of the 50 mm tube.
    const double ro = 25 * mm, ri = 23 * mm;
    const double EI = Ealu * M_PI * (std::pow(ro, 4) - std::pow(ri, 4)) / 4.0;
    // L = 1 m drops out. The second moment of area is pi (25^4 - 23^4)/4, about 87000 mm^4. The
    // stored load is negative in compression, hence the fabs below.
    const double Pcr = M_PI * M_PI * EI;
    EXPECT_NEAR(std::fabs(GetItemDoubleVar(VRB_fbcrit, result)), Pcr, 0.01 * Pcr);
    Click(dialog, 149);
    EXPECT_EQ(BeamSpecDialog(), nullptr);
    // Closing deletes the beam's results, so the result handle must not be read from here on.
    EXPECT_EQ(FirstChildOfType(axial, IT_BEAMRES), nullptr);
}

TEST_F(BeamSpecDialogTest, AReopenedDialogComputesItsFirstRunAnew)
{
    kvDialog* dialog = Open("beam_natfreq");
    ASSERT_NE(dialog, nullptr);
    Click(dialog, DLG_OK);
    const uint64_t first = SummarySerial();
    ASSERT_NE(first, 0u);
    Click(dialog, 149);
    // The beam changes while no dialog watches it.
    SetItemDoubleVar(2.0, VRB_Length, b1);
    dialog = Open("beam_natfreq");
    ASSERT_NE(dialog, nullptr);
    Click(dialog, DLG_OK);
    EXPECT_NE(SummarySerial(), first);
    Handle result = FirstChildOfType(b1, IT_BEAMRES);
    ASSERT_NE(result, nullptr);
    // The page shows lengths in millimetres, so the new 2 m length proves that the macro ran on
    // the changed beam.
    EXPECT_NE(Page().find("L = 2000"), std::string::npos) << Page();
}
