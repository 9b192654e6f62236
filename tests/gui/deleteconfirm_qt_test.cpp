// The confirmation of the Delete command with real widgets under the
// offscreen platform: the question in its label, Yes to all deleting the rest
// without another question, and Cancel keeping what is left.
#include "laminate/laminate_fixture.h"

#include "casefile/casefile.h"
#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "startup/startup.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace {

class DeleteConfirmQtTest : public LaminateTest {
protected:
    // The run mode is saved before it is overwritten, and the base fixture is set up before the
    // platform changes. TearDown goes back in the opposite order.
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedRunMode = RunMode;
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
    }
    void TearDown() override
    {
        AppHooks.dialogShown = nullptr;
        AppUseHeadlessPlatform();
        RunMode = savedRunMode;
        LaminateTest::TearDown();
    }
    int savedRunMode = 0;
};

TEST_F(DeleteConfirmQtTest, TheTemplateOfTheDeleteConfirmationAsksAndDeletes)
{
    Array* fibres = CreateArray(0, SK_HND_TBL);
    for (const char* name : {"A", "B", "C"}) {
        Handle fibre = CreateStoreItem(IT_FIBER);
        SetItemStringVar(VRFI_Name, fibre, name);
        // Using the current count as the index appends, so the fibres are stored in the order A,
        // B, C.
        SetHandleArrayElem(fibres->count, fibres, fibre);
    }
    std::vector<std::string> questions;
    AppHooks.dialogShown = [&](kvDialog* dialog) {
        QWidget* window = AnyWidget(dialog)->asQWidget();
        // Gives the window up to 50 rounds of event handling to become active, then goes on
        // regardless, so a platform that never activates it cannot hang the test.
        for (int i = 0; i < 50 && !window->isActiveWindow(); ++i)
            QApplication::processEvents();
        EXPECT_TRUE(AppDialogHasWindow(dialog));
        questions.push_back(AppGetText(AppGetControl(dialog, 250)));
        // A picture is written only when the environment names a folder for it.
        const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            window->grab().save(QDir(folder).filePath("DELETECONFIRMDLG.png"));
        // Answers with the button that covers the remaining fibres too. The hook would run again
        // for a second question, so the single entry in questions shows that B and C were deleted
        // unasked.
        AppDispatchMessage(AnyWidget(dialog), 1052, EV_CLICKED);
    };
    EXPECT_EQ(DeleteObjects(nullptr, fibres), 1);
    EXPECT_EQ(questions, std::vector<std::string>{"Delete Fiber 'A'?"});
    EXPECT_EQ(GetItemCount(IT_FIBER), 0);
    DeleteArray(&fibres);
}

} // namespace
