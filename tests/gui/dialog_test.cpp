// Dialogs on the headless side: building a template, control access, events,
// modal runs without a person, posted messages from workers, AskText and the
// widget registry. The same procedures run on the Qt side in dialog_qt_test.
#include "dialog_fixture.h"

#include <atomic>

namespace {

// Exercises dialogs with no person present, so the answer to a run has to come from code. RunWith
// starts a dialog and hands it to a body that ends the run with AppSetEndCode; other tests answer
// through AppHooks.dialogShown and call AppRunDialog themselves. The procedures record their
// messages in Events(), which the tests compare in order. Events, hooks, QuitRequested and the
// menu lock count are shared state, so expected values depend on what ran before the check.
class HeadlessDialogTest : public DialogTest {};

TEST_F(HeadlessDialogTest, TheTemplateBuildsEveryControlKindAtItsPixels)
{
    RunWith(TestDialogProc, [](kvDialog* dialog) {
        // Pixels are left, top, width and height. The edit row fits a scale of 1.75 with the
        // fraction dropped: 7 gives 12, 146 gives 255 and 55 gives 96. At that scale the combo
        // box's template height of 32 would be 56, but 21 is expected, so its height does not
        // follow the template.
        struct Case {
            int id;
            int kind;
            AppRect pixels;
            bool visible;
        } cases[] = {
            {EDIT_ID, CT_EDIT, {12, 12, 255, 96}, true},    // (7,7) size (146,55)
            {COMBO_ID, CT_COMBOBOX, {12, 115, 175, 21}, true}, // template height 32
            {EMPTY_FRAME_ID, CT_FRAME, {210, 5, 70, 70}, false},
            {FRAME_ID, CT_FRAME, {210, 140, 70, 70}, true},
            {LIST_ID, CT_LISTBOX, {10, 175, 87, 70}, true},
            {VIEW_ID, CT_LISTVIEW, {105, 175, 87, 70}, true},
            {DLG_OK, CT_PUSHBUTTON, {17, 262, 87, 24}, true},
        };
        for (const Case& c : cases) {
            kvWidget* control = AppGetControl(dialog, c.id);
            ASSERT_NE(control, nullptr) << c.id;
            EXPECT_EQ(AppControlKind(control), c.kind) << c.id;
            EXPECT_EQ(AppGetGeometry(control), c.pixels) << c.id;
            EXPECT_EQ(AppIsWidgetVisible(control), c.visible) << c.id;
        }
        EXPECT_EQ(AppGetWindowTitle(dialog), "All controls");
        EXPECT_EQ(AppGetControl(dialog, 9999), nullptr);
        // Lookup by registry name and lookup by control id must lead to the same widget.
        EXPECT_EQ(FindNamedWidget("DLG_VIEW"), AppGetControl(dialog, VIEW_ID));
        AppSetEndCode(dialog, DLG_OK);
    });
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
        // Drops what initialising and the first focus change recorded, leaving just the move to
        // the list, with focus-out expected before focus-in.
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
    // Even without a template the procedure first gets MSG_INIT with its start value.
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
        // Both cases compare the whole event list, so the first run's events must not remain for
        // the second.
        Events().clear();
        EXPECT_EQ(AppRunDialog(nullptr, "TESTALLCONTROLS", c.proc, 7), c.result);
        EXPECT_EQ(Events(), (EventList{{MSG_INIT, 7}, {MSG_CLOSE, 0}}));
    }
    EXPECT_EQ(log.texts(), (std::vector<std::string>(2, "Dialog TESTALLCONTROLS closed: nobody to answer it")));
    EXPECT_EQ(MainMenuLockCount(), 0);
}

TEST_F(HeadlessDialogTest, AnEndCodeSetOnInitialisingEndsTheRunWithZero)
{
    // The single event shows that MSG_CLOSE is not sent, unlike in the unanswered runs above.
    EXPECT_EQ(AppRunDialog(nullptr, "TESTALLCONTROLS", EndOnInitProc, 0), 0);
    EXPECT_EQ(Events(), (EventList{{MSG_INIT, 0}}));
}

TEST_F(HeadlessDialogTest, AModalChildMakesAKvDialogParentBusyForItsRun)
{
    RunWith(TestDialogProc, [](kvDialog* parent) {
        EXPECT_EQ(AppIsBusy(parent), 0);
        // Neither busy value is -1, so a hook that never ran fails the check for 1.
        int busyDuringChild = -1;
        AppHooks.dialogShown = [&](kvDialog* child) {
            busyDuringChild = AppIsBusy(parent);
            // One lock comes from the running parent and one from its child.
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
    // The inner run is nested in the outer one, and the flag is set once, while the inner dialog
    // is shown. Both loops must see it and return 0; a lock count of 0 then shows that both locks
    // were released.
    EXPECT_EQ(AppRunDialog(nullptr, "TESTALLCONTROLS", TestDialogProc, 0), 0);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(MainMenuLockCount(), 0);
}

// Atomic because the worker writes it and the test thread reads it. It starts as true, so
// EXPECT_FALSE passes only if the worker really stored its answer.
std::atomic<bool> workerWasOnGuiThread{true};

void PostDone(void* dialog)
{
    // Stored before the post: that message ends the run, and the test reads the flag right
    // afterwards.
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
    // Message 501 is still queued when the dialog closes, and 502 is posted after it has gone.
    // Both must vanish: delivery returns 0 twice and neither number appears in the events.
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
    // An empty text confirmed with OK counts as no answer, the same as cancelling or closing,
    // while an untouched field returns the default.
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
            // Copied before anything is typed, so the field still holds the default when checked
            // after the run.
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
    // Closing unanswered counts as cancelling, so the default text is not returned.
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
        // The third name is not Edit01: Edit and Edit00 are both taken, and the expected result is
        // Edit00 with another 00 appended.
        EXPECT_EQ(AppGetWidgetName(c), "Edit0000");
        EXPECT_EQ(FindNamedWidget("Edit00"), b);
        AppSetEndCode(dialog, DLG_OK);
    });
    EXPECT_EQ(FindNamedWidget("Edit00"), nullptr); // gone with its dialog
}

TEST(MenuLock, EnableWithoutDisableWarnsAndStaysLockedUntilBalanced)
{
    RecordedMessages log;
    MainMenuEnable();
    EXPECT_EQ(MainMenuLockCount(), -1);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Warning: MainMenuEnable is called too many times\n"});
    // Brings the count from -1 back to 0, which other tests in the same process compare against as
    // an absolute number.
    MainMenuDisable();
    EXPECT_EQ(MainMenuLockCount(), 0);
}

} // namespace
