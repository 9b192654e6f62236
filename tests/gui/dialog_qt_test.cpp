// Dialogs on the Qt side under the offscreen platform: the same template and
// checks as the headless side, plus what only widgets do: clicks, keys, the
// close button, a busy parent, Escape, posted messages into a running modal
// loop, and menus built from tables.
#include "dialog_fixture.h"
#include "support/qtdialogs.h"

#include "gui/dialog_internal.h"
#include "gui/gui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <filesystem>

namespace {

// The parameter type accepts a dialog as well as a control, so the tests use this one function for
// both.
QWidget* WidgetOf(AnyWidget handle)
{
    return handle->asQWidget();
}

void Settle(kvDialog* dialog)
{
    SettleDialog(dialog);
}

// The events go straight to the given widget and are handled before the call returns, so no event
// loop has to run in between. Text is needed for keys that type a character; Escape is sent
// without it.
void PressKey(QWidget* widget, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

void Screenshot(kvDialog* dialog, const char* name)
{
    SaveDialogScreenshot(dialog, name);
}

class QtDialogTest : public DialogTest {
protected:
    // The initialiser keeps the old run mode before the body overwrites it, and the base
    // constructor has already reset the shared state by then.
    QtDialogTest() : oldRunMode_(RunMode)
    {
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
    }
    // Runs before ~DialogTest, so the headless platform is back in place when the base class
    // delivers the messages that are left.
    ~QtDialogTest() override
    {
        AppUseHeadlessPlatform();
        RunMode = oldRunMode_;
    }
    // Runs the all-controls dialog as RunWith does, but lets the window settle before the body
    // starts, so that the body does not act on a window that is still being shown.
    static int RunSettled(DialogProc proc, std::function<void(kvDialog*)> body)
    {
        return RunWith(proc, [body](kvDialog* dialog) {
            Settle(dialog);
            body(dialog);
        });
    }
    int oldRunMode_;
};

TEST_F(QtDialogTest, TheTemplateBuildsWidgetsNamedByTheirIds)
{
    RunSettled(TestDialogProc, [](kvDialog* dialog) {
        EXPECT_TRUE(AppDialogHasWindow(dialog));
        QWidget* ok = WidgetOf(AppGetControl(dialog, DLG_OK));
        // A widget's object name is the decimal form of its control id, here that of DLG_OK.
        EXPECT_EQ(ok->objectName(), "111");
        EXPECT_EQ(ok->accessibleName(), "OK");
        // Without this property off, Return could press OK. The typing test counts on Return
        // leaving the dialog open.
        EXPECT_FALSE(static_cast<QPushButton*>(ok)->autoDefault());
        Screenshot(dialog, "TESTALLCONTROLS");
        CheckTemplateBuild(dialog);
    });
}

// The selection dialogs on real widgets: the chosen list takes the added
// candidate above its blank entry and OK hands it over.
TEST_F(QtDialogTest, TheTemplatesOfTheSelectionDialogsAddAndChooseOnWidgets)
{
    TextTableLoaded texts;
    InitStore();
    Array* candidates = CreateArray(0, SK_STR_TBL);
    Array* result = CreateArray(0, SK_STR_TBL);
    for (const char* label : {"sigma 1", "sigma 2", "tau 12"})
        SetStringArrayElem(candidates->count, candidates, label);
    // The request only points to the two arrays, which stay with the test and are deleted by it at
    // the end. The same request serves both dialogs.
    SelectRequest request;
    request.candidates = candidates;
    request.result = result;
    request.listLabel = "Available stresses";
    request.chosenLabel = "Selected stresses";
    request.title = "Select data";
    AppHooks.dialogShown = [](kvDialog* dialog) {
        Settle(dialog);
        EXPECT_TRUE(AppDialogHasWindow(dialog));
        // Row 1 is "sigma 2". Button 220 copies it to the chosen list, where it goes above the
        // blank last entry.
        AppListBox_Select(1, AppGetControl(dialog, 106));
        AppDispatchMessage(AnyWidget(dialog), 220, EV_CLICKED);
        EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 224)), (std::vector<std::string>{"sigma 2", " "}));
        Screenshot(dialog, "SELECTDLG");
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
    };
    EXPECT_EQ(RunSelectDialog(nullptr, "SELECTDLG", &request), DLG_OK);
    // One string comes back although the chosen list showed two rows: the blank entry is not part
    // of the result.
    ASSERT_EQ(result->count, 1);
    EXPECT_STREQ(GetStringArrayElem(result, 0), "sigma 2");
    AppHooks.dialogShown = [](kvDialog* dialog) {
        Settle(dialog);
        // The result array still holds "sigma 2" from the first dialog, so the second one opens
        // with that row, number 1, already selected.
        EXPECT_EQ(AppListBox_GetSelectedRows(AppGetControl(dialog, 106)), std::vector<int>{1});
        Screenshot(dialog, "SELECT1DLG");
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    };
    EXPECT_EQ(RunSelectDialog(nullptr, "SELECT1DLG", &request), DLG_CANCEL);
    AppHooks.dialogShown = nullptr;
    DeleteArray(&candidates);
    DeleteArray(&result);
    FreeStore();
}

TEST_F(QtDialogTest, ValuesWrittenThroughControlAccessReadBackUnchanged)
{
    RunSettled(TestDialogProc, [](kvDialog* dialog) { CheckControlAccessRoundTrip(dialog); });
}

TEST_F(QtDialogTest, FramesGroupTheirRadioButtons)
{
    RunSettled(TestDialogProc, [](kvDialog* dialog) { CheckRadioGroups(dialog); });
}

TEST_F(QtDialogTest, ProgramChangesSendTextEventsButNoListSelectionEvents)
{
    RunSettled(TestDialogProc, [](kvDialog* dialog) { CheckProgramEvents(dialog); });
}

TEST_F(QtDialogTest, TypingLeavingAndClickingReachTheProcedure)
{
    // Each key sends one change event. Leaving the field sends a focus-out event whether or not
    // its text changed, and it comes before the focus-in of the list. The check box adds no event
    // of its own when it takes the focus.
    EXPECT_EQ(RunSettled(TestDialogProc,
                         [](kvDialog* dialog) {
                             QWidget* edit = WidgetOf(AppGetControl(dialog, EDIT_ID));
                             DlgSetFocus(dialog, EDIT_ID);
                             QApplication::processEvents();
                             // Emptied only after the focus has reached the field, so the focus-in
                             // that this causes is not part of the expected list.
                             Events().clear();
                             PressKey(edit, Qt::Key_1, "1");
                             PressKey(edit, Qt::Key_2, "2");
                             DlgSetFocus(dialog, LIST_ID);
                             QApplication::processEvents();
                             DlgSetFocus(dialog, EDIT_ID);
                             QApplication::processEvents();
                             DlgSetFocus(dialog, CHECK_ID); // left without a change
                             QApplication::processEvents();
                             EXPECT_EQ(Events(), (EventList{{EDIT_ID, EV_EDIT_CHANGED},
                                                            {EDIT_ID, EV_EDIT_CHANGED},
                                                            {EDIT_ID, EV_EDIT_FOCUS_OUT},
                                                            {LIST_ID, EV_LIST_FOCUS_IN},
                                                            {LIST_ID, EV_LIST_FOCUS_OUT},
                                                            {EDIT_ID, EV_EDIT_FOCUS_IN},
                                                            {EDIT_ID, EV_EDIT_FOCUS_OUT}}));
                             PressKey(WidgetOf(dialog), Qt::Key_Return, "\r"); // no default button
                             EXPECT_EQ(AppGetClosedCode(dialog), 0);
                             static_cast<QAbstractButton*>(WidgetOf(AppGetControl(dialog, DLG_OK)))->click();
                         }),
              DLG_OK);
}

TEST_F(QtDialogTest, EscapeAndTheCloseButtonDeliverMessage2Once)
{
    struct Case {
        DialogProc proc;
        bool escape; // else the close button
        int result;
    } cases[] = {
        {CancelOnCloseProc, true, DLG_CANCEL},
        {CancelOnCloseProc, false, DLG_CANCEL},
        {TestDialogProc, true, MSG_CLOSE}, // no end code: the run still ends
        {TestDialogProc, false, MSG_CLOSE},
    };
    for (const Case& c : cases) {
        Events().clear();
        bool hidden = false;
        EXPECT_EQ(RunSettled(c.proc,
                             [&](kvDialog* dialog) {
                                 if (c.escape)
                                     PressKey(WidgetOf(dialog), Qt::Key_Escape);
                                 else
                                     WidgetOf(dialog)->close();
                                 // Read inside the body, right after the key or the close call,
                                 // since the dialog is not available once the run has returned.
                                 hidden = !WidgetOf(dialog)->isVisible();
                             }),
                  c.result);
        EXPECT_TRUE(hidden);
        // The list is compared whole, so a second MSG_CLOSE, or any other message on the way out,
        // would fail the case.
        EXPECT_EQ(Messages(), (EventList{{MSG_INIT, 7}, {MSG_CLOSE, 0}}));
    }
}

TEST_F(QtDialogTest, AskTextTypedAndConfirmedReturnsTheText)
{
    struct Case {
        int way; // 0 OK button, 1 Cancel button, 2 Escape, 3 close button
        std::optional<std::string> answer;
    } cases[] = {{0, "Ply 2"}, {1, std::nullopt}, {2, std::nullopt}, {3, std::nullopt}};
    for (const Case& c : cases) {
        AppHooks.dialogShown = [&](kvDialog* dialog) {
            Settle(dialog);
            auto* edit = static_cast<QLineEdit*>(WidgetOf(AppGetControl(dialog, 218)));
            EXPECT_TRUE(edit->hasFocus());
            // With the old text selected the first key replaces it, so typing P and 2 over "Ply 1"
            // gives "P2" rather than an addition to it.
            edit->selectAll();
            PressKey(edit, Qt::Key_P, "P");
            PressKey(edit, Qt::Key_2, "2");
            EXPECT_EQ(edit->text(), "P2");
            AppEdit_SetText("Ply 2", AppGetControl(dialog, 218));
            // A non-zero way picks Cancel here, and zero picks OK. The text has been edited in all
            // four cases, so the three without an answer show that leaving the dialog otherwise
            // discards it.
            if (c.way == 0 || c.way == 1)
                static_cast<QAbstractButton*>(WidgetOf(AppGetControl(dialog, c.way ? DLG_CANCEL : DLG_OK)))->click();
            else if (c.way == 2)
                PressKey(WidgetOf(dialog), Qt::Key_Escape);
            else
                WidgetOf(dialog)->close();
        };
        EXPECT_EQ(AskText(nullptr, "Rename", "New name:", "Ply 1"), c.answer) << c.way;
    }
}

TEST_F(QtDialogTest, ABusyParentIgnoresClicksAndKeysUntilItsChildEnds)
{
    RunSettled(TestDialogProc, [](kvDialog* parent) {
        auto* ok = static_cast<QAbstractButton*>(WidgetOf(AppGetControl(parent, DLG_OK)));
        // The parent's body is still running here. This hook fires for the child, which
        // AppRunDialog opens below, so the clicks and keys are sent while the parent is waiting
        // for it.
        AppHooks.dialogShown = [&](kvDialog* child) {
            QPointF centre(ok->width() / 2.0, ok->height() / 2.0);
            QMouseEvent press(QEvent::MouseButtonPress, centre, ok->mapToGlobal(centre), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            // In a release event the button is named as the one that changed but is no longer
            // among those held, hence NoButton where the press has LeftButton.
            QMouseEvent release(QEvent::MouseButtonRelease, centre, ok->mapToGlobal(centre), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(ok, &press);
            QApplication::sendEvent(ok, &release);
            // Space presses a button from the keyboard, so both ways of activating OK are tried on
            // the busy parent.
            PressKey(ok, Qt::Key_Space, " ");
            EXPECT_EQ(AppGetClosedCode(parent), 0);
            AppDispatchMessage(child, DLG_OK, EV_CLICKED);
        };
        EXPECT_EQ(AppRunDialog(parent, "TESTALLCONTROLS", EndOnOkProc, 0), DLG_OK);
        // The same button works again as soon as the child has ended, and this click is what ends
        // the parent's run.
        ok->click();
    });
}

TEST_F(QtDialogTest, EscapeInAPaneMarkedNoEscapeDoesNothing)
{
    RunSettled(TestDialogProc, [](kvDialog* dialog) {
        AppSetNoEscape(dialog);
        PressKey(WidgetOf(dialog), Qt::Key_Escape);
        // Escape must neither set an end code nor hide the window, so the body has to end the
        // dialog itself.
        EXPECT_EQ(AppGetClosedCode(dialog), 0);
        EXPECT_TRUE(WidgetOf(dialog)->isVisible());
        AppSetEndCode(dialog, DLG_OK);
    });
}

// Atomic because the worker thread increments it and the test reads it on the GUI thread.
std::atomic<int> workerPosts{0};

void PostFromWorker(void* dialog)
{
    // Counted before the message is posted, so the count is already 1 when that message ends the
    // dialog and the test goes on to check it.
    ++workerPosts;
    AppPostMessage(static_cast<kvDialog*>(dialog), MSG_THREAD_DONE, 0);
}

TEST_F(QtDialogTest, AWorkersMessageReachesTheProcedureOnTheGuiThread)
{
    AppHooks.dialogShown = [](kvDialog* dialog) { AppStartThread(PostFromWorker, dialog); };
    EXPECT_EQ(AppRunDialog(nullptr, "TESTALLCONTROLS", EndOnThreadDoneProc, 0), MSG_THREAD_DONE);
    EXPECT_EQ(workerPosts, 1);
    EXPECT_EQ(Messages(), (EventList{{MSG_INIT, 0}, {MSG_THREAD_DONE, 0}}));
    // Posting from the worker must not run the procedure there: both recorded messages have to
    // arrive on the GUI thread.
    EXPECT_TRUE(EventsOnGuiThread());
    // Waits for the worker, so that no thread is still running when the fixture is taken down.
    AppJoinThreads();
}

TEST_F(QtDialogTest, QuitRequestedEndsTwoNestedRunsBothReturningZero)
{
    int inner = -1;
    AppHooks.dialogShown = [&](kvDialog* outer) {
        // Replaces the hook before the second run starts, so the inner dialog sets the timer
        // instead of opening a third one.
        AppHooks.dialogShown = [](kvDialog*) {
            // The timer lets the inner loop run for 20 ms before the flag is set, so the request
            // arrives while both modal loops are active.
            QTimer::singleShot(20, [] { QuitRequested = 1; });
        };
        inner = AppRunDialog(outer, "TESTALLCONTROLS", TestDialogProc, 0);
    };
    EXPECT_EQ(AppRunDialog(nullptr, "TESTALLCONTROLS", TestDialogProc, 0), 0);
    // inner starts at -1, so 0 shows that the nested run really returned and did so without an end
    // code.
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(MainMenuLockCount(), 0);
}

// ---- menus ----

int LeftOut(void*, int) { return -1; }
// A zero makes MenuUpdateState disable the entry, while the -1 of LeftOut keeps its entry out of
// the built menu altogether.
int Off(void*, int) { return 0; }
int CheckedOn(void*) { return 1; }

// The -1 in the first field marks the end of a list, and loops over entries stop there.
constexpr MenuEntry END_ENTRY = {-1, -1, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0};

std::vector<std::pair<std::string, int>>& ActionsAtShow()
{
    static std::vector<std::pair<std::string, int>> actions;
    return actions;
}

int MenuOwnerProc(kvDialog* dialog, int code, intptr_t value)
{
    Record(dialog, code, value);
    // For this message the value is the menu about to open. Its actions are copied at once, so the
    // copy shows what the menu held when the owner was told.
    if (code == MSG_MENU_ABOUT_TO_SHOW)
        ActionsAtShow() = AppMenuActions(reinterpret_cast<kvWidget*>(value));
    return 0;
}

class QtMenuTest : public QtDialogTest {
protected:
    TextTableLoaded texts_;
    // The lists go from the innermost outwards, as each outer one points to a list declared above
    // it. They are not const, because resolving the texts and building the menu write into the
    // entries.
    MenuEntry deep_[2] = {{TXI_MENU_TILE_H, -1, 5001, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
                          END_ENTRY};
    MenuEntry middle_[5] = {
        {TXI_MENU_ARRANGE, -1, -1, nullptr, deep_, nullptr, nullptr, nullptr, nullptr, 0},
        {TXI_MENU_EXIT, -1, 5002, nullptr, nullptr, LeftOut, nullptr, nullptr, nullptr, 0},
        {TXI_MENU_SEPARATOR, -1, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
        {TXI_MENU_SAVE, -1, 5003, nullptr, nullptr, Off, CheckedOn, nullptr, nullptr, 0},
        END_ENTRY};
    MenuEntry recent_[1] = {END_ENTRY};
    MenuEntry top_[3] = {{TXI_MENU_FILE, -1, -1, nullptr, middle_, nullptr, nullptr, nullptr, nullptr, 0},
                         {TXI_MENU_RECENTCASES, -1, -1, nullptr, recent_, nullptr, nullptr, nullptr, nullptr, 0},
                         END_ENTRY};
};

TEST_F(QtMenuTest, AThreeLevelTableBuildsAndSendsEachCommandOnce)
{
    // The entries hold text ids and null texts at first, so the texts are resolved before the menu
    // is built or copied from them.
    MenuResolveTexts(top_);
    RunSettled(MenuOwnerProc, [&](kvDialog* dialog) {
        ASSERT_NE(AppCreateMenuBar(top_, dialog), nullptr);
        kvWidget* file = top_[0].popup;
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(AppGetWidgetName(file), "File");
        // "Exit" is missing because its function returned -1. Submenus and separators carry the id
        // -1, since they send no command.
        EXPECT_EQ(AppMenuActions(file), (std::vector<std::pair<std::string, int>>{
                                            {"Arrange", -1}, {"--", -1}, {"Save", 5003}}));
        EXPECT_EQ(AppMenuActions(middle_[0].popup),
                  (std::vector<std::pair<std::string, int>>{{"Tile horizontally", 5001}}));
        Events().clear();
        // The command sits one level below the File menu, so it is found through the submenu, and
        // the owner receives it exactly once.
        EXPECT_EQ(AppTriggerMenuCommand(file, 5001), 1);
        EXPECT_EQ(Events(), (EventList{{5001, EV_CLICKED}}));

        // Building the menu does not apply the state functions: "Save" is still enabled here and
        // becomes disabled and checked only through MenuUpdateState.
        EXPECT_EQ(AppIsMenuCommandEnabled(file, 5003), 1);
        MenuUpdateState(top_, nullptr, file);
        EXPECT_EQ(AppIsMenuCommandEnabled(file, 5003), 0);
        EXPECT_EQ(AppIsMenuCommandChecked(file, 5003), 1);
        AppSetEndCode(dialog, DLG_OK);
    });
}

TEST_F(QtMenuTest, RecentCasesRefillsBeforeTheOwnerHearsOfIt)
{
    ScratchFolder scratch;
    WriteFile(scratch / "wing.kdf", "");
    WriteFile(scratch / "spar.kdf", "");
    // The middle case has no file on disk, so that the menu has something to leave out.
    RecentCases = {scratch / "wing.kdf", scratch / "gone.kdf", scratch / "spar.kdf"};
    MenuResolveTexts(top_);
    RunSettled(MenuOwnerProc, [&](kvDialog* dialog) {
        AppCreateMenuBar(top_, dialog);
        kvWidget* recent = top_[1].popup;
        EXPECT_EQ(FindNamedWidget("Recent_cases"), recent);
        ActionsAtShow().clear();
        AppShowMenu(recent);
        // The command id follows the place in RecentCases, not the place in the menu: "wing.kdf"
        // at 0 has 2147 and "spar.kdf" at 2 has 2149, so the missing file leaves 2148 unused.
        EXPECT_EQ(ActionsAtShow(), (std::vector<std::pair<std::string, int>>{
                                       {"wing.kdf", 2147}, {"spar.kdf", 2149}, {"--", -1},
                                       {"Clear recent cases", 2157}}));
        AppSetEndCode(dialog, DLG_OK);
    });
    // The list is global and would otherwise carry these names into later tests.
    RecentCases.clear();
}

TEST_F(QtMenuTest, CopiedAndJoinedListsOwnTheirTextsAndFreeWhole)
{
    MenuResolveTexts(top_);
    MenuEntry* first = MenuCopy(middle_);
    // The joined list takes over both copies, so it alone is freed at the end. Freeing first as
    // well would release the same entries twice.
    MenuEntry* joined = MenuAppend(first, MenuCopy(top_));
    ASSERT_NE(joined, nullptr);
    std::vector<std::string> texts;
    for (MenuEntry* entry = joined; entry->txi != -1; ++entry)
        texts.push_back(entry->text);
    // Four entries come from middle_ and two from top_. "Exit" is among them, as copying does not
    // ask the function that leaves it out of a menu.
    EXPECT_EQ(texts, (std::vector<std::string>{"Arrange", "Exit", "--", "Save", "File", "Recent cases"}));
    EXPECT_NE(joined[0].text, middle_[0].text);
    EXPECT_NE(joined[4].subList, middle_);
    // Entry 4 is "File". Going down through "Arrange" to the third level shows that the sublists
    // were copied in full and not just the top one.
    EXPECT_STREQ(joined[4].subList[0].subList[0].text, "Tile horizontally");
    // Appending to a null list gives back the second list itself, not a copy, so there is still
    // just one list to free.
    EXPECT_EQ(MenuAppend(nullptr, joined), joined);
    MenuFree(joined);
    EXPECT_EQ(MenuCopy(nullptr), nullptr);
}

// ---- bitmaps ----

class BitmapTest : public QtDialogTest {
protected:
    BitmapTest() : folder_(ApplicationFolder)
    {
        // Bitmaps cached earlier would take up slots and could answer for a name without looking
        // in the new folder, so the cache is emptied before the folder changes.
        FreeBitmapCache();
        ApplicationFolder = scratch_.path();
        std::filesystem::create_directory(scratch_ / "Data");
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(Qt::green);
        picture.save(QString::fromStdString(scratch_ / "Data/ply.png"));
    }
    ~BitmapTest() override
    {
        // The cache is emptied again so that the picture from the scratch folder does not outlive
        // the test. The folder itself goes away after this body, when scratch_ is destroyed.
        FreeBitmapCache();
        ApplicationFolder = folder_;
    }
    ScratchFolder scratch_;
    std::string folder_;
};

TEST_F(BitmapTest, ALabelTakesTheBitmapAndItsSize)
{
    RunSettled(TestDialogProc, [](kvDialog* dialog) {
        AppSetLabelBitmap(dialog, BITMAP_ID, "ply.png");
        // The template gives this control 20 by 20 units, but the width and height are those of
        // the picture, 24 by 16.
        EXPECT_EQ(AppGetGeometry(AppGetControl(dialog, BITMAP_ID)), (AppRect{227, 227, 24, 16}));
        AppSetEndCode(dialog, DLG_OK);
    });
}

TEST_F(BitmapTest, NamesAreKeysOfAHundredSlots)
{
    RecordedMessages log;
    // A name may have up to 63 characters, so one of 64 is refused with a message. The accepted
    // name takes a slot even though it has no file.
    EXPECT_NE(AppLoadBitmap(std::string(63, 'a').c_str(), 0), nullptr); // missing file: an empty bitmap
    EXPECT_EQ(AppLoadBitmap(std::string(64, 'a').c_str(), 0), nullptr);
    const AppBitmap* ply = AppLoadBitmap("ply.png", 1);
    EXPECT_EQ(AppBitmapSize(ply), (AppRect{0, 0, 24, 16}));
    // The long name and "ply.png" already hold two slots, so counting from 2 fills exactly the
    // rest and the next new name is refused.
    for (int i = 2; i < BITMAP_CACHE_SLOTS; ++i)
        ASSERT_NE(AppLoadBitmap(("b" + std::to_string(i)).c_str(), 0), nullptr) << i;
    EXPECT_EQ(AppLoadBitmap("one too many", 0), nullptr);
    // The same pointer comes back for a known name although the cache is full and the second
    // argument differs from the first call.
    EXPECT_EQ(AppLoadBitmap("ply.png", 0), ply); // cached names never fail
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"ERROR: Bitmap name too long",
                                                     "ERROR: Maximum number of bitmaps reached."}));
}

} // namespace
