// Tests of the shipped ply extension-variable rule dialog: it shows the
// current ply's extension variables in the display units, refuses a field that
// holds no number naming the variable, and writes typed values into the ply.
#include "rules/script_support.h"
#include "support/messages.h"

#include "editors/editors.h"
#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "rules/rules.h"
#include "store/store.h"
#include "store/store_internal.h"

#include <gtest/gtest.h>

namespace {

// Scripts the dialog headless over a store holding one ply and three registered extension
// variables. InitStoreWith calls DefineVariables, which fills the three ids, so they mean nothing
// before SetUp has run. AppHooks.dialogShown is the script: it receives each dialog as it appears,
// types into fields and clicks buttons, and so has to be set before the call that opens the
// dialog. Fields 1000, 1001 and 1002 belong to Depth, Lot and Batch, in the order of registration.
int VarDepth, VarLot, VarBatch;

void DefineVariables()
{
    VarDepth = AddExtensionVar(IT_PLY, "Depth", SK_DOUBLE, QC_LENGTH, 1);
    VarLot = AddExtensionVar(IT_PLY, "Lot", SK_INT, QC_INT, 1);
    VarBatch = AddExtensionVar(IT_PLY, "Batch", SK_STRING, QC_STRING, 0);
}

class PlyExtDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(InitStoreWith(DefineVariables), 0);
        ResetUnitCategories();
        ClearClipsEnvironment();
        CapturedLines().clear();
        TestFolders() = {std::string(KORVAN_TEST_DATA_DIR) + "/../../data/rules"};
        ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, "P1");
        // The store keeps metres, so this 0.004 is what the field shows as "4" in millimetres.
        SetItemDoubleVar(0.004, VarDepth, ply);
        SetCurrentItem(ply);
    }
    void TearDown() override
    {
        // The hooks capture locals of a test by reference and must not outlive it.
        AppHooks.dialogShown = nullptr;
        ClearClipsEnvironment();
        TestFolders().clear();
        ResetUnitCategories();
        FreeStore();
    }

    Handle ply = nullptr;
};

void Type(kvDialog* dialog, int id, const char* text)
{
    AppEdit_SetText(text, AppGetControl(dialog, id));
}

TEST_F(PlyExtDialogTest, TypedValuesReachTheCurrentPlyAndTextThatIsNoNumberIsRefused)
{
    MessageRecorder recorder;
    int shown = 0;
    AppHooks.dialogShown = [&shown](kvDialog* dialog) {
        ++shown;
        // A failed ASSERT leaves only this lambda; the checks after OpenPlyExtensionDialog still
        // run.
        ASSERT_NE(AppGetControl(dialog, 1002), nullptr) << "one field per variable";
        EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 1000)), "4") << "the depth in millimetres";
        EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 1001)), "") << "an unset int";
        Type(dialog, 1000, "abc");
        Type(dialog, 1001, "12");
        Type(dialog, 1002, "lot B");
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
        EXPECT_EQ(AppGetClosedCode(dialog), 0) << "the dialog stays open";
        ASSERT_EQ(RecordedMessages().size(), 1u);
        EXPECT_EQ(RecordedMessages()[0], "The value of Depth is not a number.");
        // Only Depth is typed again. The 12 and "lot B" checked at the end therefore also show
        // that the refused OK kept the text of the other fields.
        Type(dialog, 1000, "2.5");
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
    };
    // The largest int is the mark of an unset value, which the field shows as empty text.
    SetItemIntVar(VarLot, 2147483647, ply);
    EXPECT_EQ(OpenPlyExtensionDialog(), 0);
    EXPECT_EQ(shown, 1);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VarDepth, ply), 0.0025);
    EXPECT_EQ(GetItemIntVar(ply, VarLot), 12);
    EXPECT_STREQ(GetItemStringVar(VarBatch, ply), "lot B");
}

TEST_F(PlyExtDialogTest, CancelWritesNothing)
{
    AppHooks.dialogShown = [](kvDialog* dialog) {
        Type(dialog, 1000, "9");
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    };
    EXPECT_EQ(OpenPlyExtensionDialog(), 0);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VarDepth, ply), 0.004);
}

TEST_F(PlyExtDialogTest, ThePlyEditorOpensItAndTheValueReachesTheCommittedPly)
{
    RegisterMainWindowTemplates();
    const std::string savedBank = AppSettings.DataBankDir;
    AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
    AppSetScriptedAnswers({"ok"}); // the ply has no in-plane constants
    int ruleDialogs = 0;
    AppHooks.dialogShown = [&ruleDialogs](kvDialog* dialog) {
        // The hook runs for both dialogs, so the template name tells them apart. The click on 1238
        // brings up the rule dialog, which enters this hook again and is closed there before the
        // editor's own OK is clicked.
        if (dialog->templateName == "PLYDIALOG") {
            AppDispatchMessage(AnyWidget(dialog), 1238, EV_CLICKED);
            AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
            return;
        }
        ++ruleDialogs;
        Type(dialog, 1000, "7");
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
    };
    EXPECT_EQ(AppRunDialog(nullptr, "PLYDIALOG", PlyDlgProc, 0), DLG_OK);
    AppSettings.DataBankDir = savedBank;
    EXPECT_EQ(ruleDialogs, 1);
    Handle stored = GetCurrentItem(IT_PLY);
    // The value has to be read from the stored handle, because ply no longer names the current
    // item after the commit.
    EXPECT_NE(stored, ply) << "the editor's copy took the ply's place";
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VarDepth, stored), 0.007);
}

} // namespace
