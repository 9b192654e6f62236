// The specification dialogs of the joint folder with real widgets under the
// offscreen platform: each opens from its opener with a drop marked, shows its
// controls and closes; a picture of it is saved for scripts/dialog-screenshots.sh.
#include "laminate/laminate_fixture.h"

#include "analysis/analysis.h"
#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "joint/joint.h"
#include "macro/macro.h"
#include "startup/startup.h"
#include "support/qtdialogs.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <cfloat>

namespace {

// Opens the layer drop-off dialog and the joint load dialogs on real widgets, checks that the
// right controls are enabled and saves a picture of each. The set-up builds what they work on:
// materials, an eight-layer laminate, a loading and a registry with the one macro needed. The
// drop-off dialog stays open after its opener returns, so its test sends events directly; the
// joint load dialogs run until closed and are driven from the hook for shown dialogs. Tear-down
// clears the global state that the dialogs and the set-up leave behind.
class QtJointDialogTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedRunMode = RunMode;
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
        savedBank = AppSettings.DataBankDir;
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
        // Dialog state is remembered between openings; cleared here and again after the test so
        // that no choice carries over.
        ForgetLayerDropOffDlgState();
        MakePly("CFRP");
        Handle adhesive = MakePly("Film adhesive", {3e9, 3e9, 1.1e9, 0.35, 0.0002});
        SetItemIntVar(VRP_Physical, 5, adhesive);
        Handle matrix = CreateStoreItem(IT_MATRIX);
        SetItemStringVar(VRMA_Name, matrix, "Epoxy resin");
        laminate = MakeLaminate("Skin with ply drop");
        // A symmetric stack: rows 3 and 4, counted from 0, are the two 90 degree layers that the
        // drop-off test marks as ending.
        for (double theta : {0.0, 45.0, -45.0, 90.0, 90.0, -45.0, 45.0, 0.0})
            Layer("CFRP", theta);
        LamRebuildPlyRefs();
        AssignPlyCodes(95);
        RebuildLaminateLayers(1, 0);
        Handle loading = CreateStoreItem(IT_LOADING);
        SetItemStringVar(VRD_Name, loading, "Tension 100 N/mm");
        SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
        Handle part = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, LOAD_PART_VARIABLE, part);
        SetItemDoubleVar(1e5, VRD_f1, part);
        SetCurrentItem(laminate);
        RegisterJointDialogs();
        // Replaces the whole registry with a single macro taken from the build folder. Its header
        // can be loaded only once the entry is in place.
        MacroRegistry = {MacroFileEntry{0, -1, std::string(KORVAN_BIN_DIR) + "/macros/layerdropoff.kmf", {}, {}}};
        LoadMacroHeaders(1);
    }
    void TearDown() override
    {
        FreeMacroRegistry();
        // The selection lists are global, so they are released here instead of passing to the next
        // test.
        for (Array** list : {&AnalysisSelection.laminates, &AnalysisSelection.loadings, &AnalysisSelection.values})
            DeleteArray(list);
        ForgetLayerDropOffDlgState();
        AppUseHeadlessPlatform();
        AppSettings.DataBankDir = savedBank;
        RunMode = savedRunMode;
        // The base fixture was set up first and is therefore taken down last.
        LaminateTest::TearDown();
    }

    // Lets the offscreen window manager show the window, then saves its
    // picture when KORVAN_SCREENSHOT_DIR names a folder.
    static void Screenshot(kvDialog* dialog, const char* name)
    {
        QWidget* window = AnyWidget(dialog)->asQWidget();
        // Gives the window at most 50 rounds of events to become active, so a platform that never
        // activates it cannot hang the test. One more round follows for events still waiting, such
        // as painting.
        for (int i = 0; i < 50 && !window->isActiveWindow(); ++i)
            QApplication::processEvents();
        QApplication::processEvents();
        QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            window->grab().save(QDir(folder).filePath(QString(name) + ".png"));
    }

    Handle laminate = nullptr;
    int savedRunMode = 0;
    std::string savedBank;
};

TEST_F(QtJointDialogTest, TheTemplateOfTheLayerDropOffDialogShowsItsControls)
{
    // The opener returns while the dialog is still open, so the test goes on to use it through
    // LayerDropOffDialog.
    ASSERT_EQ(OpenLayerDropOffSpecDialog(0, nullptr, IT_LAMINATE), 1);
    kvDialog* dialog = LayerDropOffDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(AppDialogHasWindow(dialog));
    // An embedded drop of the two 90 degree layers.
    for (int row : {3, 4})
        AppListBox_Select(row, AppGetControl(dialog, 147));
    AppDispatchMessage(AnyWidget(dialog), 618, EV_CLICKED);
    // The leading mark shows that the selected row is now dropped; the text is compared whole,
    // with its trailing blanks.
    EXPECT_EQ(AppListBox_GetText(AppGetControl(dialog, 147), 3), "> 90 a  ");
    AppCombo_SetIndex(AppGetControl(dialog, 614), 1);
    AppDispatchMessage(AnyWidget(dialog), 614, EV_COMBO_PICKED);
    // The film adhesive brings its own thickness; the resin's is typed.
    for (int id : {617, 523})
        EXPECT_TRUE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, id)))) << id;
    for (int id : {615, 616})
        EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, id)))) << id;
    DlgSetEditDouble(dialog, 617, QC_THICKNESS, 0.0001);
    DlgSetEditDouble(dialog, 523, QC_LENGTH, 0.002);
    Screenshot(dialog, "LAYERDROPOFF");
    // This click closes the dialog, after which LayerDropOffDialog gives null again.
    AppDispatchMessage(AnyWidget(dialog), 149, EV_CLICKED);
    EXPECT_EQ(LayerDropOffDialog(), nullptr);
}

TEST_F(QtJointDialogTest, TheTemplatesOfTheJointLoadDialogsShowTheirControls)
{
    // The picture of the model comes from the data beside the program.
    const std::string savedFolder = ApplicationFolder;
    ApplicationFolder = KORVAN_BIN_DIR;
    Handle load = CreateStoreItem(IT_JOINTLOAD);
    SetItemStringVar(VRJL_Name, load, "Pull-off");
    SetItemIntVar(VRJL_Type, JLT_BC3, load);
    SetItemDoubleVar(0.2, VRJL_input_L_tot, load);
    SetItemDoubleVar(0.08, VRJL_input_L_1, load);
    SetItemDoubleVar(1e5, VRJL_N_x_r, load);
    // One hook serves both dialogs. Clicking 776 in the first opens the second, for which the hook
    // is called again and takes the other branch.
    AppHooks.dialogShown = [](kvDialog* dialog) {
        SettleDialog(dialog);
        const std::string name = dialog->templateName;
        SaveDialogScreenshot(dialog, name.c_str());
        if (name == "JOINTLOADDLG") {
            EXPECT_TRUE(DlgIsChecked(dialog, 773));
            AppDispatchMessage(AnyWidget(dialog), 776, EV_CLICKED);
        } else {
            EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, 788)))); // L_tot and L_1 given
            EXPECT_TRUE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, 804))));  // Q_x of clamped-free
        }
        // Reached for either dialog, so both are cancelled and neither waits for a person.
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    };
    // The code returned is that of the first dialog; the second one is opened and closed while
    // this call runs.
    EXPECT_EQ(AppRunDialog(nullptr, "JOINTLOADDLG", HandleJointLoadDlg, IT_JOINTLOAD), DLG_CANCEL);
    AppHooks.dialogShown = nullptr;
    ApplicationFolder = savedFolder;
}

} // namespace
