// The library dialogs with real widgets under the offscreen platform: OPENDLG
// lists the library folder, COPYFROMDLG its laminates, and the laminate
// chosen arrives with its plies in the active case; the search criteria find
// a ply of the library.
#include "laminate/laminate_fixture.h"
#include "support/messages.h"
#include "support/scratch.h"

#include "casefile/casefile.h"
#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "startup/startup.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <deque>
#include <functional>

namespace {

class CaseCopyQtTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedRunMode_ = RunMode;
        savedFolder_ = AppGetCurrentDir();
        savedUserDir_ = AppSettings.UserCaseDir;
        AppSettings.UserCaseDir = folder_.path();
        CurrentFolderKind = 2;
        SetItemStringVar(VRG_CurrentDir, GetCurrentItem(IT_GENERAL), folder_.path().c_str());
        SetItemStringVar(VRG_UserDir, GetCurrentItem(IT_GENERAL), folder_.path().c_str());
    }
    void TearDown() override
    {
        AppHooks.dialogShown = nullptr;
        AppUseHeadlessPlatform();
        RunMode = savedRunMode_;
        AppSettings.UserCaseDir = savedUserDir_;
        AppChangeDir(savedFolder_.c_str());
        LaminateTest::TearDown();
    }

    // Waits until the dialog's window is up and saves its picture as
    // <name>.png when pictures are asked for.
    static void Picture(kvDialog* dialog, const char* name)
    {
        QWidget* window = AnyWidget(dialog)->asQWidget();
        for (int i = 0; i < 50 && !window->isActiveWindow(); ++i)
            QApplication::processEvents();
        EXPECT_TRUE(AppDialogHasWindow(dialog));
        const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            window->grab().save(QDir(folder).filePath(QString(name) + ".png"));
    }

    static void Choose(kvDialog* dialog, int listId, const char* text, int button)
    {
        kvWidget* list = AppGetControl(dialog, listId);
        const int row = AppListBox_FindText(text, list);
        EXPECT_GE(row, 0) << text;
        // A missing row closes the dialog, so that the modal run ends.
        if (row >= 0)
            AppListBox_Select(row, list);
        AppDispatchMessage(AnyWidget(dialog), row >= 0 ? button : DLG_CANCEL, EV_CLICKED);
    }

    ScratchFolder folder_;
    MessageRecorder recorder_;
    int savedRunMode_ = 0;
    std::string savedFolder_;
    std::string savedUserDir_;
};

TEST_F(CaseCopyQtTest, TheTemplatesOfTheLibraryDialogsImportALaminate)
{
    Handle active = CurrentCase;
    Handle library = AllocItem(IT_CASE);
    SetCurrentItem(library);
    SetItemStringVar(VRC_Name, library, "Library");
    MakePly("Carbon");
    MakePly("Glass");
    MakeLaminate("Skin");
    Layer("Carbon", 0.0);
    Layer("Glass", 90.0);
    LamRebuildAllPlyRefs();
    ASSERT_EQ(WriteCaseFile((folder_ / "Library.kdf").c_str()), 1);
    DeleteStoreItem(library);
    SetCurrentItemOnly(active);

    AppUseQtPlatform();
    RunMode = RUN_WINDOWED;
    std::deque<std::function<void(kvDialog*)>> steps = {
        [](kvDialog* dialog) {
            Picture(dialog, "OPENDLG");
            EXPECT_EQ(AppGetText(AppGetControl(dialog, 202)), "Cases in ");
            Choose(dialog, 206, "Library", DLG_OK);
        },
        [](kvDialog* dialog) {
            AppDispatchMessage(AnyWidget(dialog), 206, EV_CLICKED);
            Picture(dialog, "COPYFROMDLG");
            EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 106)), std::vector<std::string>{"Skin"});
            Choose(dialog, 106, "Skin", DLG_OK); // the confirmation shows here
            AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
        },
        [](kvDialog* dialog) { AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED); },
        [](kvDialog* dialog) { AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED); }, // OPENDLG again
    };
    AppHooks.dialogShown = [&](kvDialog* dialog) {
        if (steps.empty()) {
            ADD_FAILURE() << "a dialog more than expected";
            AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
            return;
        }
        auto step = steps.front();
        steps.pop_front();
        step(dialog);
    };
    ImportFromLibraryCase(nullptr);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(CurrentCase, active);
    EXPECT_NE(FindItemByTypeName(IT_LAMINATE, "Skin"), nullptr);
    EXPECT_NE(FindItemByTypeName(IT_PLY, "Carbon"), nullptr);
    EXPECT_NE(FindItemByTypeName(IT_PLY, "Glass"), nullptr);
}

} // namespace
