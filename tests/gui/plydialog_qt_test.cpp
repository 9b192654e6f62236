// The ply editor on real Qt widgets (offscreen): clicks and typed text reach
// its procedures, every page opens from it, and each is rendered for
// scripts/dialog-screenshots.sh.
#include "dialog_fixture.h"
#include "widget_input.h"
#include "support/plyenvironments.h"
#include "support/qtdialogs.h"

#include "editors/editors.h"
#include "gui/gui.h"
#include "startup/startup.h"

#include <set>
#include <string>

namespace {

// Runs the ply editor and its pages on offscreen Qt widgets. One dialogShown hook serves every
// dialog a test opens: it recognises the dialog by its template name, saves a screenshot, enters
// values and closes it. Clicking a page button brings up another dialog, which comes back to the
// same hook, so the pages are worked through from inside their parent's turn. The fixture builds a
// complete ply with strength sets and two environments, makes it current for the procedures, and
// returns the program to headless mode afterwards.
class QtPlyDialogTest : public DialogTest {
protected:
    QtPlyDialogTest() : oldRunMode_(RunMode)
    {
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
        InitStore();
        ResetUnitCategories();
        RegisterMainWindowTemplates();
        savedBank_ = AppSettings.DataBankDir;
        // Points the data bank at the test data for the length of the test; the destructor
        // restores the saved folder.
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
        ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, "T300/914");
        SetItemIntVar(VRP_Physical, 4, ply);
        SetItemIntVar(VRP_Reinforcement, 1, ply);
        SetItemIntVar(VRP_Mechanical, 3, ply);
        // Values are stored in SI units, such as 135e9 Pa for E_1 and 0.125e-3 m for the
        // thickness, whatever units the dialogs show.
        const std::pair<int, double> values[] = {{VRP_E_1, 135e9}, {VRP_E_2, 9e9}, {VRP_G_12, 5e9}, {VRP_nu_12, 0.3},
                                                 {VRP_t, 0.125e-3}, {VRP_rho, 1580.0}, {VRP_V_f, 60.0}};
        for (const auto& [var, value] : values)
            SetItemDoubleVar(value, var, ply);
        Handle first = AddTypedChild(ply, IT_STRESS, VRS_Type, 1);
        AddTypedChild(ply, IT_STRESS, VRS_Type, 0);
        Handle nominal = EnsureDefaultPlyEnvironment(ply);
        SetNominalStrengthSetFromPly(nominal);
        SetItemDoubleVar(1500e6, VRS_is1t, first);
        CreateDefaultStrengthSets(AddPlyEnvironment(ply, 20.0, 0.0, "Room temperature, dry"));
        // The tests pass 0 or a control number to the procedures, not this ply, and read the
        // outcome from the current item.
        SetCurrentItem(ply);
    }
    ~QtPlyDialogTest() override
    {
        // The hook of the first test refers to a set local to that test, so it must not outlive
        // it.
        AppHooks.dialogShown = nullptr;
        AppSettings.DataBankDir = savedBank_;
        ResetUnitCategories();
        FreeStore();
        AppUseHeadlessPlatform();
        RunMode = oldRunMode_;
    }

    TextTableLoaded texts;
    std::string savedBank_;
    Handle ply = nullptr;
    int oldRunMode_;
};

TEST_F(QtPlyDialogTest, TheEditorAndEveryPageTakeClicksAndTypedValues)
{
    std::set<std::string> shown;
    AppHooks.dialogShown = [&shown](kvDialog* dialog) {
        SettleDialog(dialog);
        const std::string name = dialog->templateName;
        // One template serves two pages, the environments and the strength sets; only the window
        // title tells them apart.
        const bool strengthSets = name == "PLYENVIRONMENTDLG" && AppGetWindowTitle(dialog) == "Ply Strength Sets";
        shown.insert(strengthSets ? "strength sets" : name);
        // The pages the fibre editor shares are saved under a name of their own.
        const bool shared = name == "PLYOPERENV" || name == "PROCESSINGDLG" || name == "PRODUCTDLG";
        // The joined name is a temporary, but it lasts until the call returns, so its c_str()
        // stays valid for the screenshot.
        SaveDialogScreenshot(dialog, strengthSets ? "PLYENVIRONMENTDLG_strengthsets"
                                     : shared     ? (name + "_ply").c_str()
                                                  : name.c_str());
        if (name == "PLYDIALOG") {
            TypeWidget(dialog, 314, "T300/914 B");
            ClickWidget(dialog, 315); // other reinforcement: nothing asked
            EXPECT_TRUE(DlgIsChecked(dialog, 315));
            // 315 and 1309 exclude each other: choosing one has to clear the other.
            EXPECT_FALSE(DlgIsChecked(dialog, 1309));
            // Each page opened here is answered by the branches below.
            for (int page : {323, 324, 123, 603, 325, 326})
                ClickWidget(dialog, page);
            SaveDialogScreenshot(dialog, "PLYDIALOG_pages");
            ClickWidget(dialog, DLG_OK);
        } else if (name == "REINFORCEDDLG") {
            // Replaces the fibre content of 60 set by the fixture; the 58 found at the end shows
            // that the page passed its value up through OK.
            TypeWidget(dialog, 157, "58");
            ClickWidget(dialog, DLG_OK);
        } else if (name == "MECHANICALDLG") {
            for (int page : {369, 375, 286, 372, 374, 245, 1529, 1227})
                ClickWidget(dialog, page);
            ClickWidget(dialog, DLG_OK);
        } else if (name == "ENGINEERINGDLG") {
            // Typed in GPa: 9.5 is expected in the store as 9.5e9.
            TypeWidget(dialog, 260, "9.5");
            ClickWidget(dialog, DLG_OK);
        } else if (name == "STRAINDLG") {
            ClickWidget(dialog, 1236);
            ClickWidget(dialog, DLG_OK);
        } else {
            // Pages without a branch of their own are shown, pictured and cancelled, so they enter
            // no values.
            ClickWidget(dialog, DLG_CANCEL);
        }
    };
    EXPECT_EQ(AppRunDialog(nullptr, "PLYDIALOG", PlyDlgProc, 0), DLG_OK);
    // Fetched again instead of using ply, so the checks look at whatever item is current after OK.
    Handle stored = GetCurrentItem(IT_PLY);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, stored), "T300/914 B");
    EXPECT_EQ(GetItemIntVar(stored, VRP_Reinforcement), 0);
    EXPECT_EQ(GetItemDoubleVar(VRP_V_f, stored), 58.0);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_E_2, stored), 9.5e9);
    // A set holds a name once however often its dialog appeared, so a count of 1 means shown at
    // least once.
    for (const char* name : {"REINFORCEDDLG", "MECHANICALDLG", "ENGINEERINGDLG", "EXPDLG", "THERMALCONDLG", "STRAINDLG",
                             "USTRAINDLG", "PLYENVIRONMENTDLG", "strength sets", "FRACTOUGHDLG", "PLYPROPABDLG", "MOISTDIFFDLG",
                             "PLYOPERENV", "PROCESSINGDLG", "PRODUCTDLG"})
        EXPECT_EQ(shown.count(name), 1u) << name;
}

// One procedure serves both composition templates. The physical type is set to match before each
// run, 2 for the honeycomb page and 3 for the homogeneous one.
TEST_F(QtPlyDialogTest, TheCompositionPagesOfHoneycombAndHomogeneousPlies)
{
    AppHooks.dialogShown = [](kvDialog* dialog) {
        SettleDialog(dialog);
        SaveDialogScreenshot(dialog, dialog->templateName.c_str());
        ClickWidget(dialog, DLG_CANCEL);
    };
    SetItemIntVar(VRP_Physical, 2, ply);
    SetItemDoubleVar(3.2e-3, VRP_D_cell, ply);
    EXPECT_EQ(AppRunDialog(nullptr, "HONEYCOMBDLG", CompositionDlgProc, 317), DLG_CANCEL);
    SetItemIntVar(VRP_Physical, 3, ply);
    EXPECT_EQ(AppRunDialog(nullptr, "PLYPHYSICALDLG", CompositionDlgProc, 316), DLG_CANCEL);
    // Both runs were cancelled, so the current ply must still be the very same item.
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply);
}

} // namespace
