// The case environment and extension-variable dialogs on real Qt widgets
// (offscreen): typed text and clicks reach the procedures; each dialog is
// rendered for scripts/dialog-screenshots.sh.
#include "dialog_fixture.h"
#include "widget_input.h"
#include "support/plyenvironments.h"
#include "support/qtdialogs.h"

#include "editors/editors.h"
#include "gui/gui.h"
#include "startup/startup.h"
#include "store/store_internal.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

// Works the case environment and extension variable dialogs on offscreen Qt widgets and checks
// that typed values reach the plies. The fixture defines the extension variables while the store
// starts up, then creates two plies with three environments each; this variable keeps the number
// given to "Depth", through which the tests read and write it. The dialogs run under a dialogShown
// hook that fills them in, saves a picture and closes them.
int VarDepth = 0;

// Handed to InitStoreWith, so the variables are defined anew with each test's store and VarDepth
// is refreshed with them.
void DefineVariables()
{
    VarDepth = AddExtensionVar(IT_PLY, "Depth", SK_DOUBLE, QC_LENGTH, 1);
    AddExtensionVar(IT_PLY, "Batch", SK_STRING, QC_STRING, 1);
    AddExtensionVar(IT_PLY, "Lot", SK_INT, QC_INT, 0);
}

class QtPlyEnvDialogTest : public DialogTest {
protected:
    QtPlyEnvDialogTest() : oldRunMode_(RunMode)
    {
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
        InitStoreWith(DefineVariables);
        ResetUnitCategories();
        RegisterEditorTemplates();
        for (const char* name : {"T300/914", "E-glass/epoxy"}) {
            Handle ply = CreateStoreItem(IT_PLY);
            SetItemStringVar(VRP_Name, ply, name);
            // DBL_MAX for temperature and moisture goes with the nominal environment, which has no
            // condition of its own; the other two have real values.
            CreateDefaultStrengthSets(AddPlyEnvironment(ply, DBL_MAX, DBL_MAX, "Nominal"));
            CreateDefaultStrengthSets(AddPlyEnvironment(ply, 20.0, 0.0, "Room temperature, dry"));
            CreateDefaultStrengthSets(AddPlyEnvironment(ply, 80.0, 0.01, "Hot/wet"));
            // The ply's own condition starts at DBL_MAX as well, so the 45 found after the dialog
            // must have been put there by it.
            SetItemDoubleVar(DBL_MAX, VRP_Env_Temp, ply);
            SetItemDoubleVar(DBL_MAX, VRP_Env_Moist, ply);
            plies.push_back(ply);
        }
    }
    ~QtPlyEnvDialogTest() override
    {
        AppHooks.dialogShown = nullptr;
        ResetUnitCategories();
        FreeStore();
        AppUseHeadlessPlatform();
        RunMode = oldRunMode_;
    }

    TextTableLoaded texts;
    std::vector<Handle> plies;
    int oldRunMode_;
};

TEST_F(QtPlyEnvDialogTest, TheCaseEnvironmentTakesTypedValuesAndClicksOnWidgets)
{
    AppHooks.dialogShown = [](kvDialog* dialog) {
        SettleDialog(dialog);
        SaveDialogScreenshot(dialog, dialog->templateName.c_str());
        // The ply set dialog reaches this same hook while the main one is open; returning here
        // keeps it away from controls that belong to the main dialog.
        if (dialog->templateName == "CASEENVPLYSETDLG") {
            ClickWidget(dialog, DLG_CANCEL);
            return;
        }
        AppCombo_SetIndex(AppGetControl(dialog, 1401), 0);
        // The message is sent by hand so that the procedure learns of the index set in the code
        // above.
        AppDispatchMessage(AnyWidget(dialog), 1401, EV_COMBO_PICKED);
        TypeWidget(dialog, 1402, "45");
        TypeWidget(dialog, 1403, "0.5");
        ClickWidget(dialog, 1410); // uncheck: the bottom fields open
        ClickWidget(dialog, 1410); // check again: they follow the top ones
        ClickWidget(dialog, 351);
        kvWidget* list = AppGetControl(dialog, 106);
        // 45 matches neither of the given temperatures, 20 and 80, so the row has to say that
        // values are derived between or beyond them.
        EXPECT_EQ(AppTree_GetCellText(list, 0, 4), "interp./extrap.");
        EXPECT_EQ(AppTree_GetCellText(list, 0, 1), "45");
        SaveDialogScreenshot(dialog, "CASEENVIRONMENTDLG_applied");
        // The row is selected first, so that button 383 has a ply to work on.
        AppTree_SelectTopItem(0, list);
        ClickWidget(dialog, 383);
        ClickWidget(dialog, DLG_OK);
    };
    EXPECT_EQ(AppRunDialog(nullptr, "CASEENVIRONMENTDLG", CaseEnvironmentDlgProc, 0), DLG_OK);
    EXPECT_EQ(GetItemDoubleVar(VRP_Env_Temp, plies[0]), 45.0);
}

TEST_F(QtPlyEnvDialogTest, TheExtensionVariableDialogsTakeAValueOnWidgets)
{
    // Lengths are stored in metres. The starting 0.004 differs from the result, so a dialog that
    // stored nothing would be noticed.
    SetItemDoubleVar(0.004, VarDepth, plies[0]);
    AppHooks.dialogShown = [](kvDialog* dialog) {
        SettleDialog(dialog);
        // This dialog has one more list, 1337, where an entry is picked before the variable list
        // 1338 that both dialogs share.
        if (dialog->templateName == "USEREXTVARDLG") {
            AppTree_SelectTopItem(0, AppGetControl(dialog, 1337));
            AppDispatchMessage(AnyWidget(dialog), 1337, EV_SELECTION);
        }
        AppTree_SelectTopItem(0, AppGetControl(dialog, 1338));
        AppDispatchMessage(AnyWidget(dialog), 1338, EV_SELECTION);
        // Typed in millimetres: 2.5 is stored as 0.0025.
        TypeWidget(dialog, 572, "2.5");
        ClickWidget(dialog, 1327);
        SaveDialogScreenshot(dialog, (dialog->templateName + "_values").c_str());
        ClickWidget(dialog, DLG_OK);
    };
    // The object dialog gets its item through the procedure's value, as a handle cast to an
    // integer, and works on a copy of the ply.
    Handle copy = CopyItem(plies[0]);
    SetCurrentItem(copy);
    EXPECT_EQ(AppRunDialog(nullptr, "OBJEXTVARDLG", ObjExtVarDlgProc, reinterpret_cast<intptr_t>(copy)), DLG_OK);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VarDepth, copy), 0.0025);
    // The copy is current until now; the ply is made current again before the copy is freed, so
    // the current item does not refer to freed memory.
    SetCurrentItem(plies[0]);
    FreeItem(copy);
    EXPECT_EQ(AppRunDialog(nullptr, "USEREXTVARDLG", UserExtVarDlgProc, 0), DLG_OK);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VarDepth, FindItemByTypeName(IT_PLY, "T300/914")), 0.0025);
}

} // namespace
