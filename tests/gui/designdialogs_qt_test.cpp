// The laminate design tools on real Qt widgets under the offscreen platform:
// the design tool dialog opens from its command, each specification page and
// the ply evaluation dialogs show their controls, and a picture of each is
// saved for scripts/dialog-screenshots.sh.
#include "laminate/laminate_fixture.h"

#include "support/qtdialogs.h"

#include "analysis/analysis.h"
#include "failure/failure.h"
#include "gui/app.h"
#include "startup/startup.h"

#include <cfloat>

namespace {

class QtDesignDialogTest : public LaminateTest {
protected:
    // The dialogs and templates are registered and the design state reset before the ply and the
    // laminate are made, so each test starts from the same four layers at 0, 45, -45 and 90
    // degrees.
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedRunMode = RunMode;
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
        RegisterLaminateSpecDialogs();
        RegisterDesignDialogTemplates();
        ResetDesignState();
        ply = MakePly("CE");
        SetItemIntVar(VRP_Physical, 4, ply);
        laminate = MakeLaminate("Quasi-isotropic");
        for (double angle : {0.0, 45.0, -45.0, 90.0})
            Layer("CE", angle);
        RebuildLaminateLayers(1, 0);
        // The current selection is set aside and replaced by an empty one, so the arrays a test
        // puts there are its own to delete.
        saved = AnalysisSelection;
        AnalysisSelection = AnalysisSelectionLists{};
    }
    void TearDown() override
    {
        AppHooks.dialogShown = nullptr;
        // The lists made by the test are deleted before the saved selection is put back. In the
        // other order the saved lists would be deleted and the test's own would leak.
        for (Array** list : {&AnalysisSelection.laminates, &AnalysisSelection.plies, &AnalysisSelection.loadings,
                             &AnalysisSelection.plateLoads, &AnalysisSelection.values})
            DeleteArray(list);
        AnalysisSelection = saved;
        ResetDesignState();
        AppUseHeadlessPlatform();
        RunMode = savedRunMode;
        LaminateTest::TearDown();
    }

    // Shows the next modal dialog's picture under `name` after `prepare`,
    // then cancels it.
    static void PictureNextModal(const char* name, std::function<void(kvDialog*)> prepare = nullptr)
    {
        // The name and the function are captured by value because the hook runs later, when this
        // function has already returned. It stays installed until the next call or TearDown
        // replaces it.
        AppHooks.dialogShown = [name, prepare](kvDialog* dialog) {
            EXPECT_TRUE(AppDialogHasWindow(dialog));
            if (prepare)
                prepare(dialog);
            // Messages posted during the preparation are delivered before the picture is taken, so
            // that it shows their effect.
            AppDeliverPostedMessages();
            SaveDialogScreenshot(dialog, name);
            AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
        };
    }

    // Selects the row that contains the text, then sends the selection event by hand, because a
    // selection made by the program does not send one and the dialog would not react to it.
    static void Pick(kvDialog* dialog, int list, const char* text)
    {
        kvWidget* control = AppGetControl(dialog, list);
        AppListBox_Select(AppListBox_FindText(text, control), control);
        AppDispatchMessage(AnyWidget(dialog), list, EV_SELECTION);
    }

    int savedRunMode = 0;
    Handle ply = nullptr;
    Handle laminate = nullptr;
    AnalysisSelectionLists saved{};
};

TEST_F(QtDesignDialogTest, TheDesignToolDialogAndItsPagesOnScreen)
{
    LamEvalDisplayOpen(nullptr, 2025);
    kvDialog* tool = DesignToolDialogOpen();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(AppDialogHasWindow(tool));
    SaveDialogScreenshot(tool, "DSPLAMEVALDLG");

    // The hook has to be set before the command is sent: the page is modal, so the dispatch below
    // does not return until the hook has cancelled the page.
    PictureNextModal("DSPLAMEVALAYUPDLG");
    AppDispatchMessage(AnyWidget(tool), 117, EV_CLICKED);
    // Here a row is picked and button 220 clicked before the picture, so the page is shown with an
    // entry rather than in its opening state.
    PictureNextModal("DSPLAMEVAPARADLG", [](kvDialog* page) {
        Pick(page, 106, "E_x");
        AppDispatchMessage(AnyWidget(page), 220, EV_CLICKED);
    });
    AppDispatchMessage(AnyWidget(tool), 369, EV_CLICKED);
    PictureNextModal("DSPLAMEVAOQUALDLG", [](kvDialog* page) {
        Pick(page, 106, "Man. tech.");
        AppDispatchMessage(AnyWidget(page), 220, EV_CLICKED);
    });
    AppDispatchMessage(AnyWidget(tool), 581, EV_CLICKED);
    // Two of the pages had an entry picked before they were cancelled, so a zero count shows that
    // the picks stayed in the dialog and never reached the store.
    EXPECT_EQ(GetItemCount(IT_DESSPEC), 0) << "cancelled pages write nothing";

    // Unlike the pages, the tool is still open after the commands above. It has to be closed
    // explicitly, after which no open tool is found.
    AppDispatchMessage(AnyWidget(tool), 149, EV_CLICKED);
    EXPECT_EQ(DesignToolDialogOpen(), nullptr);
}

TEST_F(QtDesignDialogTest, ThePlyEvaluationDialogsOnScreen)
{
    Handle load = CreateStoreItem(IT_LOADING);
    SetItemStringVar(VRD_Name, load, "Hot");
    Handle part = CreateStoreItem(IT_LOADPART);
    SetItemIntVar(VRD_Part, LOAD_PART_CONSTANT, part);
    // These three get DBL_MAX, the value that number fields show as blank, which leaves VRD_tt at
    // 80 as the one number of this load part.
    for (int var : {VRD_tb, VRD_mt, VRD_mb})
        SetItemDoubleVar(DBL_MAX, var, part);
    SetItemDoubleVar(80.0, VRD_tt, part);
    SetItemDoubleVar(120.0, VRP_temp, ply);
    AnalysisSelection.plies = CreateArray(0, SK_HND_TBL);
    SetHandleArrayElem(0, AnalysisSelection.plies, ply);
    AnalysisSelection.loadings = CreateArray(0, SK_HND_TBL);
    SetHandleArrayElem(0, AnalysisSelection.loadings, load);
    PictureNextModal("LAMCENVDLG", [](kvDialog* dialog) {
        AppEdit_SetText("20", AppGetControl(dialog, 121));
    });
    EXPECT_EQ(AppRunDialog(nullptr, "LAMCENVDLG", ReferenceEnvDlgProc, 0), DLG_CANCEL);

    SetItemIntVar(VRP_Status, 1, ply);
    SetItemDoubleVar(-1.0, VRP_PValue, ply);
    SetCurrentItem(ply);
    Handle evaluation = CreateStoreItem(IT_PLYEVAL);
    // The table's current count is the index of the next free place, so the six values are
    // appended in the order listed, at 0 to 5 for a new item.
    for (double value : {0.0, 45.0, 90.0, 0.25, 0.5, 0.25})
        SetItemDoubleTblVar(GetItemTblCount(VRPE_DoubleTbl1, evaluation), value, VRPE_DoubleTbl1, evaluation);
    for (double value : {1e-3, 0.0, 0.0, 0.0})
        SetItemDoubleTblVar(GetItemTblCount(VRPE_DoubleTbl2, evaluation), value, VRPE_DoubleTbl2, evaluation);
    AppHooks.dialogShown = [](kvDialog* dialog) {
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 732)), "p_(±45°) =");
        SaveDialogScreenshot(dialog, "LAMCPLYEVALDLG");
        AppDispatchMessage(AnyWidget(dialog), 149, EV_CLICKED);
    };
    // The run returns 149, the id of the button that the hook clicks to leave the dialog.
    EXPECT_EQ(AppRunDialog(nullptr, "LAMCPLYEVALDLG", LaminateCreationDlgProc, 0), 149);
    // The ply selected for the first dialog must still be there after the second one has run.
    EXPECT_EQ(AnalysisSelection.plies->count, 1) << "the ply selection is back";
}

} // namespace
