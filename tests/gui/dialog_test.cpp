// Dialogs on the headless side: building a template, control access, events,
// modal runs without a person, posted messages from workers, AskText and the
// widget registry. The same procedures run on the Qt side in dialog_qt_test.
#include "dialog_fixture.h"

#include <atomic>

namespace {

class HeadlessDialogTest : public DialogTest {};

TEST_F(HeadlessDialogTest, TheTemplateBuildsEveryControlKindAtItsPixels)
{
    RunWith(TestDialogProc, [](kvDialog* dialog) { CheckTemplateBuild(dialog); });
}

TEST_F(HeadlessDialogTest, ValuesWrittenThroughControlAccessReadBackUnchanged)
{
    RunWith(TestDialogProc, [](kvDialog* dialog) { CheckControlAccessRoundTrip(dialog); });
}

TEST_F(HeadlessDialogTest, FramesGroupTheirRadioButtons)
{
    RunWith(TestDialogProc, [](kvDialog* dialog) { CheckRadioGroups(dialog); });
}

TEST_F(HeadlessDialogTest, ProgramChangesSendTextEventsButNoListSelectionEvents)
{
    RunWith(TestDialogProc, [](kvDialog* dialog) { CheckProgramEvents(dialog); });
}

TEST_F(HeadlessDialogTest, LeavingAnEditFieldSends512EvenWithoutAChange)
{
    RunWith(TestDialogProc, [](kvDialog* dialog) {
        DlgSetFocus(dialog, EDIT_ID);
        Events().clear();
        DlgSetFocus(dialog, LIST_ID);
        EXPECT_EQ(Events(), (EventList{{EDIT_ID, EV_EDIT_FOCUS_OUT}, {LIST_ID, EV_LIST_FOCUS_IN}}));
        AppSetEndCode(dialog, DLG_OK);
    });
}

TEST_F(HeadlessDialogTest, AnUnknownTemplateGivesAnEmptyDialogTitledNull)
{
    RunWith(TestDialogProc, "NOSUCHTEMPLATE", [](kvDialog* dialog) {
        EXPECT_EQ(AppGetWindowTitle(dialog), "(null)");
        EXPECT_EQ(AppGetControl(dialog, DLG_OK), nullptr);
        AppSetEndCode(dialog, DLG_OK);
    });
    EXPECT_EQ(Events().front(), (std::pair<int, intptr_t>{MSG_INIT, 7}));
}

TEST_F(HeadlessDialogTest, NobodyToAnswerClosesTheDialogWithMessage2AndLogsIt)
{
    RecordedMessages log;
    struct Case {
        DialogProc proc;
        int result;
    } cases[] = {
        {CancelOnCloseProc, DLG_CANCEL}, // the procedure ends it on message 2
        {TestDialogProc, MSG_CLOSE},     // it does not: the run still ends
    };
    for (const Case& c : cases) {
        Events().clear();
        EXPECT_EQ(AppRunDialog(nullptr, "TESTALLCONTROLS", c.proc, 7), c.result);
        EXPECT_EQ(Events(), (EventList{{MSG_INIT, 7}, {MSG_CLOSE, 0}}));
    }
    EXPECT_EQ(log.texts(), (std::vector<std::string>(2, "Dialog TESTALLCONTROLS closed: nobody to answer it")));
    EXPECT_EQ(MainMenuLockCount(), 0);
}

TEST_F(HeadlessDialogTest, AnEndCodeSetOnInitialisingEndsTheRunWithZero)
{
    EXPECT_EQ(AppRunDialog(nullptr, "TESTALLCONTROLS", EndOnInitProc, 0), 0);
    EXPECT_EQ(Events(), (EventList{{MSG_INIT, 0}}));
}

TEST_F(HeadlessDialogTest, AModalChildMakesAKvDialogParentBusyForItsRun)
{
    RunWith(TestDialogProc, [](kvDialog* parent) {
        EXPECT_EQ(AppIsBusy(parent), 0);
        int busyDuringChild = -1;
        AppHooks.dialogShown = [&](kvDialog* child) {
            busyDuringChild = AppIsBusy(parent);
            EXPECT_EQ(MainMenuLockCount(), 2);
            AppDispatchMessage(child, DLG_OK, EV_CLICKED);
        };
        EXPECT_EQ(AppRunDialog(parent, "TESTALLCONTROLS", EndOnOkProc, 0), DLG_OK);
        EXPECT_EQ(busyDuringChild, 1);
        EXPECT_EQ(AppIsBusy(parent), 0);
        AppSetEndCode(parent, DLG_OK);
    });
}

TEST_F(HeadlessDialogTest, QuitRequestedEndsTwoNestedRunsBothReturningZero)
{
    int inner = -1;
    AppHooks.dialogShown = [&](kvDialog* outer) {
        AppHooks.dialogShown = [](kvDialog*) { QuitRequested = 1; };
        inner = AppRunDialog(outer, "TESTALLCONTROLS", TestDialogProc, 0);
    };
    EXPECT_EQ(AppRunDialog(nullptr, "TESTALLCONTROLS", TestDialogProc, 0), 0);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(MainMenuLockCount(), 0);
}

std::atomic<bool> workerWasOnGuiThread{true};

void PostDone(void* dialog)
{
    workerWasOnGuiThread = AppOnGuiThread();
    AppPostMessage(static_cast<kvDialog*>(dialog), MSG_THREAD_DONE, 0);
}

TEST_F(HeadlessDialogTest, AWorkerPostsItsEndToTheDialogWaitingInItsRun)
{
    AppHooks.dialogShown = [](kvDialog* dialog) { AppStartThread(PostDone, dialog); };
    EXPECT_EQ(AppRunDialog(nullptr, "TESTALLCONTROLS", EndOnThreadDoneProc, 0), MSG_THREAD_DONE);
    EXPECT_FALSE(workerWasOnGuiThread);
    EXPECT_EQ(Events(), (EventList{{MSG_INIT, 0}, {MSG_THREAD_DONE, 0}}));
    EXPECT_TRUE(EventsOnGuiThread());
    AppJoinThreads();
    EXPECT_EQ(AppRunningThreads(), 0);
}

TEST_F(HeadlessDialogTest, AClosedModelessDialogIsDeletedAndGetsNoLaterMessage)
{
    AppOpenModelessDialog("TESTALLCONTROLS", "Beside", ModelessProc, 3);
    kvWidget* dialog = LastInitialised();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(AppGetWindowTitle(dialog), "Beside");
    EXPECT_EQ(MainMenuLockCount(), 1);
    AppPostMessage(dialog, 500, 1);
    EXPECT_EQ(AppDeliverPostedMessages(), 1);
    AppPostMessage(dialog, 501, 1);
    AppDispatchMessage(dialog, DLG_CANCEL, EV_CLICKED); // the procedure ends it and unlocks
    EXPECT_EQ(AppDeliverPostedMessages(), 0);
    AppPostMessage(dialog, 502, 1);
    EXPECT_EQ(AppDeliverPostedMessages(), 0);
    EXPECT_EQ(Events(), (EventList{{MSG_INIT, 3}, {500, 1}, {DLG_CANCEL, EV_CLICKED}}));
    EXPECT_EQ(MainMenuLockCount(), 0);
}

TEST_F(HeadlessDialogTest, AskTextAnswersFromTheDialog)
{
    struct Case {
        const char* typed; // null: leave the default
        int button;        // DLG_OK, DLG_CANCEL or MSG_CLOSE (the close button)
        std::optional<std::string> answer;
    } cases[] = {
        {"Spar cap", DLG_OK, "Spar cap"},
        {nullptr, DLG_OK, "old name"},
        {"", DLG_OK, std::nullopt},
        {"Spar cap", DLG_CANCEL, std::nullopt},
        {"Spar cap", MSG_CLOSE, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string title, prompt, field;
        AppHooks.dialogShown = [&](kvDialog* dialog) {
            title = AppGetWindowTitle(dialog);
            prompt = AppGetText(AppGetControl(dialog, 381));
            field = AppEdit_GetText(AppGetControl(dialog, 218));
            EXPECT_EQ(AppGetFocusControl(dialog), AppGetControl(dialog, 218));
            if (c.typed)
                AppEdit_SetText(c.typed, AppGetControl(dialog, 218));
            AppDispatchMessage(dialog, c.button, 0);
        };
        EXPECT_EQ(AskText(nullptr, "Rename", "New name:", "old name"), c.answer) << c.button;
        EXPECT_EQ(title, "Rename");
        EXPECT_EQ(prompt, "New name:");
        EXPECT_EQ(field, "old name");
    }
}

TEST_F(HeadlessDialogTest, ABatchRunsAskTextReturnsAtOnceWithNothing)
{
    RecordedMessages log;
    EXPECT_EQ(AskText(nullptr, "Rename", "New name:", "old name"), std::nullopt);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Dialog ASKDIALOG closed: nobody to answer it"});
}

TEST_F(HeadlessDialogTest, RepeatedRegistryNamesGetTwoDigitSuffixes)
{
    RunWith(TestDialogProc, [](kvDialog* dialog) {
        kvWidget* a = AppGetControl(dialog, DLG_OK);
        kvWidget* b = AppGetControl(dialog, DLG_CANCEL);
        kvWidget* c = AppGetControl(dialog, EDIT_ID);
        for (kvWidget* widget : {a, b, c})
            RegisterWidgetName(widget, "Edit");
        EXPECT_EQ(AppGetWidgetName(a), "Edit");
        EXPECT_EQ(AppGetWidgetName(b), "Edit00");
        EXPECT_EQ(AppGetWidgetName(c), "Edit0000");
        EXPECT_EQ(FindNamedWidget("Edit00"), b);
        AppSetEndCode(dialog, DLG_OK);
    });
    EXPECT_EQ(FindNamedWidget("Edit00"), nullptr); // gone with its dialog
}

// A rule dialog: built by its procedure on message 4, found by its name.
int RuleProc(kvDialog* dialog, int code, intptr_t value)
{
    Record(dialog, code, value);
    if (code == MSG_INIT) {
        AppAddLabel(dialog, 10, "Pick one", 5, 5, 60, 10);
        AppAddPushButton(dialog, 11, "Carbon", 5, 20, 40, 14);
    } else if (code == 11) {
        AppSetEndCode(dialog, 11);
    }
    return 0;
}

TEST_F(HeadlessDialogTest, ARuleDialogIsBuiltByItsProcedureAndFoundByName)
{
    RuleDialogProc = RuleProc;
    bool foundWhileOpen = false;
    AppHooks.dialogShown = [&](kvDialog* dialog) {
        foundWhileOpen = FindNamedWidget("Choose") == AnyWidget(dialog).widget;
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 11)), "Carbon");
        EXPECT_EQ(AppGetGeometry(AppGetControl(dialog, 11)), (AppRect{8, 35, 70, 24}));
        AppDispatchMessage(dialog, 11, EV_CLICKED);
    };
    EXPECT_EQ(AppRunRuleDialog("Choose"), 11);
    EXPECT_TRUE(foundWhileOpen);
    EXPECT_EQ(FindNamedWidget("Choose"), nullptr);
    EXPECT_EQ(MainMenuLockCount(), 0);
    RuleDialogProc = nullptr;
}

TEST(MenuLock, EnableWithoutDisableWarnsAndStaysLockedUntilBalanced)
{
    RecordedMessages log;
    MainMenuEnable();
    EXPECT_EQ(MainMenuLockCount(), -1);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Warning: MainMenuEnable is called too many times\n"});
    MainMenuDisable();
    EXPECT_EQ(MainMenuLockCount(), 0);
}

} // namespace
