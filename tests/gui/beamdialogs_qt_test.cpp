// The cross-section editor, its lay-out dialogs and the beam load dialogs on
// real widgets under the offscreen platform: each shows its controls and
// picture; a picture of each is saved for scripts/dialog-screenshots.sh.
#include "beam/beam_fixture.h"

#include "analysis/analysis.h"
#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "startup/startup.h"
#include "support/qtdialogs.h"

#include <string>

namespace {

// Drives the beam module's dialogs without a user, checking which ones open and saving a picture
// of each. The modal ones run inside AppRunDialog, so a dialogShown hook acts as the user: it
// records the template name, clicks the buttons that open nested dialogs, which re-enter the same
// hook, and cancels. The analysis dialogs need no hook, because the opening call returns and
// BeamSpecDialog() hands over the open dialog. The fixture switches global platform, run mode and
// folders around each test.
class QtBeamDialogTest : public BeamTest {
protected:
    void SetUp() override
    {
        BeamTest::SetUp();
        savedRunMode = RunMode;
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
        savedBank = AppSettings.DataBankDir;
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
        savedFolder = ApplicationFolder;
        ApplicationFolder = KORVAN_BIN_DIR;
        RegisterBeamDialogs();
    }
    void TearDown() override
    {
        // Resetting the whole table also drops a dialogShown lambda left by a test that ended
        // early; it would refer to locals that are gone.
        AppHooks = AppHookTable();
        AppUseHeadlessPlatform();
        ApplicationFolder = savedFolder;
        AppSettings.DataBankDir = savedBank;
        RunMode = savedRunMode;
        BeamTest::TearDown();
    }

    // Globals as they were before SetUp, put back in TearDown so that later tests in the same
    // process don't inherit the test folders or windowed mode.
    int savedRunMode = 0;
    std::string savedBank;
    std::string savedFolder;
};

void Click(kvDialog* dialog, int id)
{
    AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED);
}

} // namespace

TEST_F(QtBeamDialogTest, TheTemplatesOfTheCrossSectionDialogsShowTheirControls)
{
    Wall("Tube wall 2 mm", 8);
    Section(CS_NONE, nullptr, nullptr, {}, "Spar");
    struct Shape {
        int radio;
        const char* layout;
    };
    // The order matters: the layouts open in this order, and the final comparison expects the same
    // one.
    const Shape shapes[] = {{847, "CSLSLAYOUTDLG"}, {871, "CSCIRLAYOUTDLG"}, {849, "CSELLAYOUTDLG"},
                            {850, "CSRECLAYOUTDLG"}, {851, "CSILAYOUTDLG"}};
    std::vector<std::string> shown;
    AppHooks.dialogShown = [&](kvDialog* dialog) {
        SettleDialog(dialog);
        const std::string name = dialog->templateName;
        shown.push_back(name);
        SaveDialogScreenshot(dialog, name.c_str());
        if (name == "CROSSECDLG") {
            for (const Shape& shape : shapes) {
                // Writes every radio, not just the chosen one, so exactly one stays checked. For
                // 849 that means 0 to 847, 871, 850 and 851, and 1 to 849.
                for (const Shape& other : shapes)
                    AppSetCheck(dialog, other.radio, other.radio == shape.radio);
                Click(dialog, 793);
            }
        } else {
            EXPECT_TRUE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, 797)))) << name;
            EXPECT_EQ(AppGetText(AppGetControl(dialog, 314)), "Spar");
        }
        // Ends nested and outer dialogs alike; without it AppRunDialog would wait for a user.
        Click(dialog, DLG_CANCEL);
    };
    EXPECT_EQ(AppRunDialog(nullptr, "CROSSECDLG", CrossSectionDlgProc, IT_CROSSEC), DLG_CANCEL);
    AppHooks.dialogShown = nullptr;
    EXPECT_EQ(shown, (std::vector<std::string>{"CROSSECDLG", "CSLSLAYOUTDLG", "CSCIRLAYOUTDLG", "CSELLAYOUTDLG",
                                               "CSRECLAYOUTDLG", "CSILAYOUTDLG"}));
}

TEST_F(QtBeamDialogTest, TheTemplatesOfTheBeamLoadDialogsShowTheirControls)
{
    Handle part = nullptr;
    Beam(1.2, BS_SS, &part);
    PointLoad(part, 0, 500.0, 0.4);
    SetItemDoubleTblVar(0, 0.8, VRB_ab, part);
    SetItemDoubleVar(2000.0, VRB_qa, part);
    SetItemDoubleVar(1000.0, VRB_qb, part);
    std::vector<std::string> shown;
    AppHooks.dialogShown = [&](kvDialog* dialog) {
        SettleDialog(dialog);
        const std::string name = dialog->templateName;
        shown.push_back(name);
        SaveDialogScreenshot(dialog, name.c_str());
        if (name == "BEAMLOADDLG") {
            // The same button is clicked twice: first with the initial radio choice, giving
            // BEAMVLOADDLG, then with 282 checked instead of 894, giving BEAMALOADDLG.
            Click(dialog, 882);
            AppSetCheck(dialog, 894, 0);
            AppSetCheck(dialog, 282, 1);
            Click(dialog, 882);
        } else if (name == "BEAMVLOADDLG") {
            EXPECT_EQ(AppTree_Count(AppGetControl(dialog, 106)), 1);
        }
        Click(dialog, DLG_CANCEL);
    };
    EXPECT_EQ(AppRunDialog(nullptr, "BEAMLOADDLG", BeamLoadDlgProc, IT_BEAM), DLG_CANCEL);
    AppHooks.dialogShown = nullptr;
    EXPECT_EQ(shown, (std::vector<std::string>{"BEAMLOADDLG", "BEAMVLOADDLG", "BEAMALOADDLG"}));
}

TEST_F(QtBeamDialogTest, TheTemplatesOfTheBeamAnalysisDialogsShowTheirControls)
{
    Wall("Tube wall 2 mm", 8);
    Section(CS_CIRCULAR, "Tube wall 2 mm", nullptr, {{VRCS_ao, 0.05}, {VRCS_ai, 0.046}}, "Spar");
    Handle part = nullptr;
    Beam(1.2, BS_SS, &part);
    PointLoad(part, 0, 500.0, 0.4);
    UpdateBeamExternalLoadType();
    ResetBeamSpecDialogs();
    const char* const menus[] = {"crossec_prop", "beam_tload", "beam_aload", "beam_natfreq"};
    for (const char* menu : menus) {
        // Searches the menu by name, as the opening call needs the index reported for the entry,
        // not n. A null name marks the end of the entries and fails the test there.
        for (int n = 0;; ++n) {
            int index = 0;
            const AnalysisMenuId entry = GetMenuIdEntry(IT_CROSSEC, n, &index);
            ASSERT_NE(entry.name, nullptr) << menu;
            if (std::string(entry.name) != menu)
                continue;
            OpenAnalysisSpecDialog(IT_CROSSEC, nullptr, index);
            break;
        }
        kvDialog* dialog = BeamSpecDialog();
        ASSERT_NE(dialog, nullptr) << menu;
        EXPECT_TRUE(AppDialogHasWindow(dialog));
        SettleDialog(dialog);
        SaveDialogScreenshot(dialog, dialog->templateName.c_str());
        AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
        // Must be null before the next pass, or the check after opening could be met by the
        // previous dialog.
        EXPECT_EQ(BeamSpecDialog(), nullptr);
        AnalysisSpecDialogClosed();
    }
    ResetBeamSpecDialogs();
}
